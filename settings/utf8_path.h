#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mv4700 {

// File names are UTF-8 text in the core on every system. A narrow std::string
// path means the system's code page on some of them, so every path is made
// from, and read back as, UTF-8 explicitly.
inline std::filesystem::path utf8Path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace mv4700
