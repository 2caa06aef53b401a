#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_devices.h"
#include "bench/bench_reader.h"

namespace mv4700 {

class HidLibrary;

// How the bench looks for its readers.
struct BenchSearch {
  bool usb = true;
  bool serial = true;
  std::optional<int> onlyBaudCode;         // the one speed the serial probes try
  std::function<bool(int slot)> skipSlot;  // COM slots of readers being served
  std::function<bool(const std::string& chain)> skipUsbChain;  // USB readers being served
};

// Every reader on the bench: each USB reader that answers the identify, then
// every COM slot probed at once. `hid` lists the USB readers; each probing
// thread, started by `devices.threads`, gets its own port and clock from
// `devices`. `hints` gets each refused device's permission hint once.
std::vector<BenchReader> findBenchReaders(HidLibrary& hid, const BenchDevices& devices,
                                          const BenchSearch& search,
                                          std::vector<std::string>* hints = nullptr);

// Every reader on the bench now, the USB readers listed through a HID library
// of the devices' own.
std::vector<BenchReader> searchBench(const BenchDevices& devices, const BenchSearch& search = {});

}  // namespace mv4700
