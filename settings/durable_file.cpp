#include "settings/durable_file.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace mv4700 {

namespace {

#ifdef _WIN32
std::FILE* createNew(const std::filesystem::path& path) {
  return _wfopen(path.c_str(), L"wbx");
}
bool syncToDisk(std::FILE* file) {
  return _commit(_fileno(file)) == 0;
}
#else
std::FILE* createNew(const std::filesystem::path& path) {
  return std::fopen(path.c_str(), "wbx");
}
bool syncToDisk(std::FILE* file) {
  return fsync(fileno(file)) == 0;
}
#endif

}  // namespace

bool isWritable(const std::filesystem::path& path) {
#ifdef _WIN32
  return _waccess(path.c_str(), 2) == 0;
#else
  return access(path.c_str(), W_OK) == 0;
#endif
}

bool writeNewFileToDisk(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::FILE* file = createNew(path);
  if (!file) return false;
  // A write that falls short (no room, a file size limit) shows in the count
  // or in the flush; the sync makes the bytes outlast a crash before the rename.
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  written = written && std::fflush(file) == 0 && syncToDisk(file);
  return std::fclose(file) == 0 && written;
}

}  // namespace mv4700
