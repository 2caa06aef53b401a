#pragma once

#include <string>

namespace mv4700 {

// The USB bus and port chain ("1-2.3") a hidraw node's device is plugged
// into, read from sysfs under `sysRoot`; empty when the node is not on USB or
// cannot be traced.
std::string usbPortChain(const std::string& hidrawPath, const std::string& sysRoot = "/sys");

}  // namespace mv4700
