#pragma once

#include <memory>

#include "bench/bench_devices.h"
#include "seams/clock.h"
#include "sim/sim_hid.h"
#include "sim/sim_serial.h"

namespace mv4700::testing {

// A bench of emulated USB readers as a front end reaches it: each reader gets
// a library object of its own over the emulated devices, pinned to its path,
// as hidapi's users in one process each have theirs; the serial ports hold
// nothing. `portClock` runs the empty ports and outlives them.
inline BenchDevices emulatedUsbBench(const SimHidLibrary& hid, Clock& portClock) {
  BenchDevices devices;
  devices.hid = [&hid](const std::string& onlyPath) -> std::unique_ptr<HidLibrary> {
    std::unique_ptr<SimHidLibrary> own = hid.sharing();
    own->setOnlyPath(onlyPath);
    return own;
  };
  devices.port = [&portClock](const std::string&, int) -> std::unique_ptr<SerialService> {
    return std::make_unique<SimSerialService>(portClock);
  };
  devices.clock = [] { return std::make_unique<SteadyClock>(); };
  return devices;
}

}  // namespace mv4700::testing
