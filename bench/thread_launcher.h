#pragma once

#include <functional>
#include <memory>

namespace mv4700 {

// A thread a launcher started, running one function.
class LaunchedThread {
 public:
  virtual ~LaunchedThread() = default;
  // Returns once the function has returned and the thread has ended; again
  // at once.
  virtual void join() = 0;
};

// Starts the bench's threads, of the kind the front end's backends need: a
// serial port that wants an event dispatcher on the thread that makes and
// uses it gets a launcher whose threads have one.
class ThreadLauncher {
 public:
  virtual ~ThreadLauncher() = default;
  virtual std::unique_ptr<LaunchedThread> launch(std::function<void()> work) const = 0;
};

// Plain threads, for backends that need no event loop.
class StdThreadLauncher final : public ThreadLauncher {
 public:
  std::unique_ptr<LaunchedThread> launch(std::function<void()> work) const override;
};

}  // namespace mv4700
