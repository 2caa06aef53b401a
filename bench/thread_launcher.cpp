/*
 * Launches plain std::thread workers that start at once and are joined by their destructor unless
 * joined before.
 */
#include "bench/thread_launcher.h"

#include <thread>

namespace mv4700 {

namespace {

class StdThread final : public LaunchedThread {
 public:
  explicit StdThread(std::function<void()> work) : thread_(std::move(work)) {}
  ~StdThread() override { join(); }
  void join() override {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace

std::unique_ptr<LaunchedThread> StdThreadLauncher::launch(std::function<void()> work) const {
  return std::make_unique<StdThread>(std::move(work));
}

}  // namespace mv4700
