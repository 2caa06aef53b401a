#pragma once

#include <string>
#include <vector>

#include "cli/devices.h"
#include "cli/io.h"

namespace mv4700::cli {

// The command line: parses `arguments` (program name first, each UTF-8
// text), runs the command on the given backends and returns the exit status.
int runCommandLine(const std::vector<std::string>& arguments, Devices& devices, const Io& io);

// The program's arguments as text: UTF-8, a byte that is not part of a
// character read as U+FFFD, as everywhere else in the program.
std::vector<std::string> argumentTexts(int argc, const char* const* argv);

}  // namespace mv4700::cli
