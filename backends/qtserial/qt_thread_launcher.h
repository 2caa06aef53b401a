#pragma once

// Threads for the bench engine that give each a Qt event dispatcher, which
// the Qt serial port made and used on the thread needs.
#include <QThread>
#include <functional>
#include <memory>

#include "bench/thread_launcher.h"

namespace mv4700 {

// Qt threads, so the Qt serial ports made on them have the event dispatcher
// they expect.
class QtThreadLauncher final : public ThreadLauncher {
 public:
  std::unique_ptr<LaunchedThread> launch(std::function<void()> work) const override {
    return std::make_unique<Launched>(std::move(work));
  }

 private:
  class Launched final : public LaunchedThread {
   public:
    explicit Launched(std::function<void()> work) : thread_(QThread::create(std::move(work))) {
      thread_->start();
    }
    ~Launched() override { join(); }
    void join() override { thread_->wait(); }

   private:
    std::unique_ptr<QThread> thread_;
  };
};

}  // namespace mv4700
