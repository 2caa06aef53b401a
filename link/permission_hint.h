#pragma once

#include <string>

namespace mv4700 {

// The line that follows a failed search when the reader was there but the
// system refused to open it: without it the operator only sees "not found".
std::string hidPermissionHint(const std::string& devicePath);
std::string serialPermissionHint(const std::string& devicePath);

}  // namespace mv4700
