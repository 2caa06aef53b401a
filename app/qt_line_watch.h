#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "backends/posixserial/line_watch.h"

namespace mv4700 {

// The serial port watched by the Qt event loop of the thread that makes the
// watch (the window's device thread): a socket notifier on the descriptor,
// deferred work as queued calls.
class QtLineWatch final : public LineWatch {
 public:
  ~QtLineWatch() override;
  void watch(int fd, std::function<void()> readable) override;
  void stop() override;
  void later(std::function<void()> work) override;

 private:
  QObject context_;  // queued calls die with the watch
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace mv4700
