#pragma once

#include <memory>

#include "backends/hidapi/hid_hidapi.h"
#include "backends/posixserial/posix_serial.h"
#include "bench/bench_devices.h"
#include "seams/clock.h"

namespace mv4700 {

// The devices as an operator reaches them: hidapi and the system's serial
// ports, each bench reader's pinned to that reader's device (an empty path:
// unpinned, as the main window's own), on threads of `threads`' kind. A
// front end with an event loop hands `watch`, so that its ports can raise
// their receive and line-lost notifications. For the front ends, which link
// the backends (mv4700_backends); the core never includes it.
inline BenchDevices productBenchDevices(std::shared_ptr<const ThreadLauncher> threads,
                                        PosixSerialService::WatchMaker watch = {}) {
  BenchDevices devices;
  devices.hid = [](const std::string& onlyPath) -> std::unique_ptr<HidLibrary> {
    auto hid = std::make_unique<HidapiLibrary>();
    hid->setOnlyPath(onlyPath);
    return hid;
  };
  devices.port = [watch](const std::string& onlyPath, int slot) -> std::unique_ptr<SerialService> {
    auto port = std::make_unique<PosixSerialService>(watch);
    if (!onlyPath.empty()) port->setOnlyPort(onlyPath, slot);
    return port;
  };
  devices.clock = [] { return std::make_unique<SteadyClock>(); };
  devices.threads = std::move(threads);
  return devices;
}

}  // namespace mv4700
