#pragma once

#include <string>

namespace mv4700 {

// The full path of a file chosen in `directory`: a directory that already ends
// with a separator (a root) takes the name directly. Paths are UTF-8.
std::string joinDirectoryAndName(const std::string& directory, const std::string& name);

// A settings file name as saved: ".mvs" is appended unless the path already
// ends with exactly ".mvs" (case counts).
std::string withSettingsSuffix(const std::string& path);

}  // namespace mv4700
