#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "bench/thread_launcher.h"

namespace mv4700 {

// One function on a thread of the launcher's kind (the launcher only starts
// it and need not outlive it). Its end is also told through an atomic flag,
// so whatever it wrote is visibly written before join() returns, whichever
// launcher made the thread (a thread checker does not see every launcher's
// own wait).
class WorkerThread {
 public:
  WorkerThread(const ThreadLauncher& launcher, std::function<void()> work);
  ~WorkerThread() { join(); }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // True once the function has returned.
  bool finished() const;
  // Returns once the function has returned and the thread has ended.
  void join();

 private:
  std::atomic<bool> done_{false};
  std::unique_ptr<LaunchedThread> thread_;
};

}  // namespace mv4700
