#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_devices.h"
#include "link/reader_list.h"

namespace mv4700 {

// Asks every COM slot at once who is there, each slot at the four speeds in
// the usual order, on threads of their own (started by `devices.threads`)
// with a port and clock of their own (made on the probing thread):
// sixteen silent slots cost about one slot's probe. `onlyBaudCode` limits the
// speeds. Returns the readers in slot order; `hints` gets each refused port's
// hint once. Slots for which `skip` is true are not asked (a reader being
// served there).
std::vector<ListedReader> probeSerialSlots(const BenchDevices& devices,
                                           std::optional<int> onlyBaudCode,
                                           std::vector<std::string>* hints = nullptr,
                                           const std::function<bool(int slot)>& skip = {});

// Adds `hint` to `hints` (when there are hints to keep) unless it is empty or
// there already.
void noteHintOnce(std::vector<std::string>* hints, const std::string& hint);

}  // namespace mv4700
