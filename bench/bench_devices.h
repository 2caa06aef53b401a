#pragma once

#include <functional>
#include <memory>
#include <string>

#include "bench/bench_engine.h"
#include "bench/thread_launcher.h"

namespace mv4700 {

// How a front end reaches the devices of a bench. Each call makes new
// backends, used by one thread alone: one that `threads` started.
struct BenchDevices {
  // The HID library; `onlyPath` non-empty: that device and no other.
  std::function<std::unique_ptr<HidLibrary>(const std::string& onlyPath)> hid;
  // A serial port; `onlyPath` non-empty: COM `slot` is that port and no other
  // slot is used; empty: the COM slots as the system maps them.
  std::function<std::unique_ptr<SerialService>(const std::string& onlyPath, int slot)> port;
  std::function<std::unique_ptr<Clock>()> clock;
  // Starts the threads the backends are made and used on.
  std::shared_ptr<const ThreadLauncher> threads = std::make_shared<StdThreadLauncher>();
};

// Each reader's own backends, reaching that reader only.
BackendsFor pinnedBackends(const BenchDevices& devices);

// The version text `reader` reports, once two reads agree on it, on backends
// of its own; empty when it does not answer. Prints nothing.
std::string benchReaderVersion(const BenchReader& reader, const BackendsFor& backends);

}  // namespace mv4700
