#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "seams/text.h"

namespace mv4700 {

// A file name the core holds as UTF-8, as the file system takes it. On Windows
// a path made from narrow text would read it in the system's code page, so
// the text goes in as char8_t; there a malformed sequence, which cannot become
// UTF-16 and would throw, reads as U+FFFD as everywhere in the core. Elsewhere
// a name is bytes and goes as it is.
inline std::filesystem::path utf8Path(std::string_view text) {
#ifdef _WIN32
  const std::string sound = utf8(characters(text));
  return std::filesystem::path(std::u8string(sound.begin(), sound.end()));
#else
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
#endif
}

// A path as the UTF-8 text the core holds.
inline std::string utf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace mv4700
