#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "bench/bench_devices.h"

namespace mv4700 {

class Clock;
class Form1;
class HidLibrary;
class SerialService;

// The tool behind the main window: the device session, the file chooser with
// its pending action, the firmware image and test mode, and the menu items
// that run them, and the "All readers" view over `bench` (none: the item is
// disabled).
//
// The device session, test mode and the backends live on a thread of their
// own, where every device command runs; the window's thread shows the status
// lines, asks the questions and answers the desktop meanwhile, and takes no
// operator input until the command is done. The window must outlive the tool.
class Tool : public QObject {
  Q_OBJECT
 public:
  // The backends are made on the device thread from `devices`, unpinned.
  Tool(Form1& window, const BenchDevices& devices, BenchDevices bench = {});
  // Backends made elsewhere; from now on the device thread alone uses them,
  // and they must outlive the tool.
  Tool(Form1& window, HidLibrary& hid, SerialService& serial, Clock& clock,
       BenchDevices bench = {});
  ~Tool() override;

 private:
  struct Backends;
  struct DeviceSide;
  struct Parts;
  void start(std::function<std::unique_ptr<Backends>()> makeBackends, BenchDevices bench);
  std::unique_ptr<Parts> parts_;
};

}  // namespace mv4700
