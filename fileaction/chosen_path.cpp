#include "fileaction/chosen_path.h"

#include <filesystem>

namespace mv4700 {

std::string joinDirectoryAndName(const std::string& directory, const std::string& name) {
  // The system's own separator ('\' on Windows, '/' elsewhere); '/' is taken
  // everywhere.
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  if (directory.ends_with(separator) || directory.ends_with('/')) return directory + name;
  return directory + separator + name;
}

std::string withSettingsSuffix(const std::string& path) {
  return path.ends_with(".mvs") ? path : path + ".mvs";
}

}  // namespace mv4700
