#pragma once

#include <span>
#include <string>

#include "cli/command_table.h"

namespace mv4700::cli {

// The help of the whole tool: its usage, every command of the table with its
// summary, the options in `options`, the exit statuses and the signals.
std::string toolHelp(std::span<const OptionRow* const> options);

// The help of one command: its synopsis and details, the options it takes
// (`options`: the global ones and its own), the exit statuses and signals.
std::string commandHelp(const CommandRow& command, std::span<const OptionRow* const> options);

}  // namespace mv4700::cli
