#pragma once

#include <memory>

#include "backends/win32/win_serial.h"
#include "bench/bench_devices.h"
#include "link/hid_library.h"
#include "seams/clock.h"

namespace mv4700 {

// The devices as an operator reaches them on Windows: the COM ports, each
// bench reader's pinned to its port, on threads of `threads`' kind, and the
// HID library `hid` makes (one per reader).
inline BenchDevices windowsBenchDevices(
    std::shared_ptr<const ThreadLauncher> threads,
    std::function<std::unique_ptr<HidLibrary>(const std::string& onlyPath)> hid) {
  BenchDevices devices;
  devices.hid = std::move(hid);
  devices.port = [](const std::string& onlyPath, int slot) -> std::unique_ptr<SerialService> {
    auto port = std::make_unique<WinSerialService>();
    if (!onlyPath.empty()) port->setOnlyPort(onlyPath, slot);
    return port;
  };
  devices.clock = [] { return std::make_unique<SteadyClock>(); };
  devices.threads = std::move(threads);
  return devices;
}

}  // namespace mv4700
