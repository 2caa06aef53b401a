#pragma once

#include <string_view>

namespace mv4700 {

// The program's name: the title of a message box that names none.
inline constexpr std::string_view kProgramName = "Mirevantis 4700B Programming tool";

}  // namespace mv4700
