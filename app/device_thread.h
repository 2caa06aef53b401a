#pragma once

#include <QObject>
#include <QThread>
#include <functional>

namespace mv4700 {

// The thread the main window's device commands run on. It runs an event
// loop, so a serial port made on it has the dispatcher it expects and gets its
// notifications there between commands. The window's thread hands each
// command over and handles its own events until it is done, so it never
// waits on a device itself.
class DeviceThread {
 public:
  DeviceThread();
  // Ends the thread. Whatever was made on it must be gone already (see run).
  ~DeviceThread();
  DeviceThread(const DeviceThread&) = delete;
  DeviceThread& operator=(const DeviceThread&) = delete;

  // Runs `work` on the device thread and returns once it has returned.
  // Meanwhile the calling thread handles its events except the operator's
  // input (the desktop's pings, repaints, the calls `work` makes back to it),
  // asleep while there are none; the input waits in the queue. One piece of
  // work at a time: a call made while another runs is dropped (false).
  bool run(const std::function<void()>& work);

 private:
  QThread thread_;
  QObject worker_;  // on the device thread: the work is queued to it
  bool running_ = false;
};

}  // namespace mv4700
