#pragma once

#include <functional>
#include <string>
#include <vector>

namespace mv4700 {

// The system's serial ports as device paths (/dev/ttyUSB0), in no particular
// order: every terminal in `classFolder` (the kernel's /sys/class/tty) that
// hangs off a device (a USB adapter, a board's UART), plus the Bluetooth,
// null-modem and gadget lines that have none. Virtual consoles and
// pseudo-terminals are left out, as are the legacy 8250 slots that no UART
// answers (`uartPresent` asks the driver).
std::vector<std::string> systemSerialPorts(
    const std::string& classFolder = "/sys/class/tty",
    const std::function<bool(const std::string& device)>& uartPresent = {});

}  // namespace mv4700
