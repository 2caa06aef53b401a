/*
 * Creates a file that must not exist yet, writes all its bytes and syncs them to the disk, through
 * one small set of descriptor helpers for Windows and one for POSIX systems. writeNewFileToDisk
 * calls createNew, writeAll, syncToDisk and closeFile in that order, and removes the file again
 * when any step fails.
 */
#include "settings/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace mv4700 {

namespace {

#ifdef _WIN32
int createNew(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long writeSome(int file, const std::uint8_t* data, std::size_t count) {
  // _write takes an unsigned count, so each call asks for 1 GiB at most and writeAll loops for the
  // rest.
  constexpr std::size_t kLargestWrite = 1u << 30;
  return _write(file, data, static_cast<unsigned>(std::min(count, kLargestWrite)));
}
bool syncToDisk(int file) {
  return _commit(file) == 0;
}
bool closeFile(int file) {
  return _close(file) == 0;
}
#else
int createNew(const std::filesystem::path& path) {
  // O_EXCL makes creation fail when anything already has the name, so an existing file is never
  // written into.
  return ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
}
long writeSome(int file, const std::uint8_t* data, std::size_t count) {
  return static_cast<long>(::write(file, data, count));
}
bool syncToDisk(int file) {
  return ::fsync(file) == 0;
}
bool closeFile(int file) {
  return ::close(file) == 0;
}
#endif

// A write that falls short (no room, a file size limit) ends in an error.
bool writeAll(int file, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const long written = writeSome(file, bytes.data(), bytes.size());
    // A write interrupted by a signal before any byte went is tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

bool isWritable(const std::filesystem::path& path) {
#ifdef _WIN32
  return _waccess(path.c_str(), 2) == 0;
#else
  return ::access(path.c_str(), W_OK) == 0;
#endif
}

bool writeNewFileToDisk(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const int file = createNew(path);
  if (file < 0) return false;
  // The sync makes the bytes outlast a crash that comes before the rename.
  const bool written = writeAll(file, bytes) && syncToDisk(file);
  // The file is closed even when writing failed, and a failed close also counts as a failed write.
  if (closeFile(file) && written) return true;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return false;
}

}  // namespace mv4700
