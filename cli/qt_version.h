#pragma once

#include <string>

namespace mv4700::cli {

// The version of the Qt library the core and the serial port run on, for
// --version. Bridge: goes, with the "Qt" line, when they no longer use Qt.
std::string qtVersion();

}  // namespace mv4700::cli
