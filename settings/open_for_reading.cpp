#include "settings/open_for_reading.h"

#include <filesystem>
#include <system_error>

#include "seams/utf8_path.h"

namespace fs = std::filesystem;

namespace mv4700 {

namespace {

// What a path names, its links followed; nothing at all when it cannot be
// looked at (a missing entry, or a folder that may not be searched).
bool present(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::status(path, error));
}

bool isFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(fs::status(path, error));
}

}  // namespace

int openForReading(std::ifstream& file, const std::string& path) {
  if (path.empty()) return fault::kFileNotFound;
  const fs::path name = utf8Path(path);
  if (!present(name)) {
    const fs::path folder = name.parent_path();
    return isFolder(folder.empty() ? fs::path(".") : folder) ? fault::kFileNotFound
                                                             : fault::kPathNotFound;
  }
  std::error_code error;
  if (!fs::is_regular_file(fs::status(name, error))) return fault::kFileAccess;
  file.open(name, std::ios::in | std::ios::binary);
  return file.is_open() ? fault::kNone : fault::kFileAccess;
}

}  // namespace mv4700
