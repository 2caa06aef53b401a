#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/reader_faults.h"
#include "sim/serial_wire.h"

namespace mv4700 {

// The faults of a serial line and its adapter, switched by name as
// mv4700-sim takes them as options and as lines on its standard input.
const std::vector<FaultSwitch>& lineFaultSwitches();

// Sets line fault `name` on `line`: "off" clears it. Returns why the switch
// was refused, or an empty text.
std::string switchLineFault(WireModel& line, std::string_view name, std::string_view value);

}  // namespace mv4700
