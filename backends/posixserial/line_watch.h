#pragma once

#include <functional>

namespace mv4700 {

// An event loop's eye on an open port, for the receive and line-lost
// notifications: the window's loop watches the descriptor and runs deferred
// work between its events. A port without one raises no notifications; its
// owner polls.
class LineWatch {
 public:
  virtual ~LineWatch() = default;
  // Calls `readable` from the loop whenever the descriptor has something to
  // read (bytes, a hang-up, an error), until stop().
  virtual void watch(int fd, std::function<void()> readable) = 0;
  virtual void stop() = 0;
  // Runs `work` from the loop, after the current notification has returned.
  virtual void later(std::function<void()> work) = 0;
};

}  // namespace mv4700
