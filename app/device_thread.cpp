#include "app/device_thread.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace mv4700 {

DeviceThread::DeviceThread() {
  thread_.setObjectName(QStringLiteral("device"));
  worker_.moveToThread(&thread_);
  thread_.start();
}

DeviceThread::~DeviceThread() {
  thread_.quit();
  thread_.wait();
}

bool DeviceThread::run(const std::function<void()>& work) {
  if (running_) return false;
  running_ = true;
  bool done = false;
  QObject caller;  // on this thread: the end is told to it
  QMetaObject::invokeMethod(
      &worker_,
      [&work, &done, &caller] {
        work();
        QMetaObject::invokeMethod(
            &caller, [&done] { done = true; }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
  // Not a nested QEventLoop: one started after the application was told to
  // quit returns at once, and this wait must last until the work is done.
  while (!done) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                    QEventLoop::ExcludeUserInputEvents);
  }
  running_ = false;
  return true;
}

}  // namespace mv4700
