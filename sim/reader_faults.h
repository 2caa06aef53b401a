#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/reader_model.h"

namespace mv4700 {

// A fault an emulated reader can be switched into by name, the way
// mv4700-sim takes them as options and as lines on its standard input.
struct FaultSwitch {
  std::string name;
  std::string valueName;  // empty: a plain on/off switch
  std::string description;
};

const std::vector<FaultSwitch>& readerFaultSwitches();

// Sets fault `name` on `reader`: "off" clears it, a plain switch takes "on"
// (or nothing). Returns why the switch was refused, or an empty text.
std::string switchReaderFault(ReaderModel& reader, std::string_view name, std::string_view value);

}  // namespace mv4700
