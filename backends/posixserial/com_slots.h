#pragma once

#include <optional>
#include <string>
#include <vector>

#include "link/serial_service.h"

namespace mv4700 {

// The device path behind COM slot 1..16; empty when the slot is unused.
// `listed` is the MV4700_COM_PORTS value when the variable is set (paths
// separated by commas, slot 1 first, empty entries unused); otherwise the
// slots are the system's serial ports in order of their location, numbers
// compared as numbers (ttyS2 before ttyS10).
std::string comSlotPath(int slot, const std::optional<std::string>& listed,
                        std::vector<std::string> systemPorts);

// The MV4700_COM_PORTS value, if the variable is set.
std::optional<std::string> listedComPorts();

}  // namespace mv4700
