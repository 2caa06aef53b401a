#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace mv4700::testing {

// A fresh folder under the system's temporary folder, removed with all it
// holds at the end of the scope; path is empty when none could be made.
class TemporaryDir {
 public:
  TemporaryDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mv4700-XXXXXX").string();
    // Canonical, so that paths under it compare equal to resolved ones.
    std::error_code error;
    if (::mkdtemp(pattern.data()) != nullptr)
      path_ = std::filesystem::canonical(pattern, error).string();
  }
  ~TemporaryDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDir(const TemporaryDir&) = delete;
  TemporaryDir& operator=(const TemporaryDir&) = delete;

  bool isValid() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string filePath(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace mv4700::testing
