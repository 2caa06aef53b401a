#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "seams/text.h"

namespace mv4700::testing {

// A new empty folder under the system's temporary folder, removed with all it
// holds at the end of its scope; its path is empty when none could be made.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "mv4700-XXXXXX").string();
    if (::mkdtemp(name.data())) path_ = name;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string filePath(const std::string& name) const { return path_ + '/' + name; }

 private:
  std::string path_;
};

// A file's bytes, or "<missing>" when it cannot be read.
inline Bytes readFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    const std::string_view missing = "<missing>";
    return Bytes(missing.begin(), missing.end());
  }
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Writes `bytes` as the whole file at `path`; false when it could not.
inline bool writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  return !file.fail();
}

}  // namespace mv4700::testing
