#pragma once

#include <memory>

#include "backends/hidapi/hid_hidapi.h"
#include "backends/qtserial/serial_qt.h"
#include "bench/bench_devices.h"
#include "seams/clock.h"

namespace mv4700 {

// The devices as an operator reaches them: hidapi and the system's serial
// ports, each bench reader's pinned to that reader's device (an empty path:
// unpinned, as the main window's own). For the front ends, which link the
// backends (mv4700_backends); the core never includes it.
inline BenchDevices productBenchDevices() {
  BenchDevices devices;
  devices.hid = [](const QString& onlyPath) -> std::unique_ptr<HidLibrary> {
    auto hid = std::make_unique<HidapiLibrary>();
    hid->setOnlyPath(onlyPath.toStdString());
    return hid;
  };
  devices.port = [](const QString& onlyPath, int slot) -> std::unique_ptr<SerialService> {
    auto port = std::make_unique<QtSerialService>();
    if (!onlyPath.isEmpty()) port->setOnlyPort(onlyPath.toStdString(), slot);
    return port;
  };
  devices.clock = [] { return std::make_unique<SteadyClock>(); };
  return devices;
}

}  // namespace mv4700
