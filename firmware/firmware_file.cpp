#include "firmware/firmware_file.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "seams/utf8_path.h"

namespace mv4700 {

namespace {

namespace fs = std::filesystem;

// The byte count must fit a signed 16-bit number.
constexpr std::uintmax_t kLongestImage = std::numeric_limits<std::int16_t>::max();

// Opens the file the operator chose; fault::kNone or why it cannot be read:
// 53 (no such file, or no name), 76 (no such folder), or 75 (anything else).
// Only regular files are opened: a FIFO would block until a writer comes, and
// a device or a directory has no end to read to.
int openImageFile(std::ifstream& file, const fs::path& path) {
  if (path.empty()) return fault::kFileNotFound;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    return fs::is_directory(folder, error) ? fault::kFileNotFound : fault::kPathNotFound;
  }
  if (!fs::is_regular_file(status)) return fault::kFileAccess;
  file.open(path, std::ios::binary);
  return file.is_open() ? fault::kNone : fault::kFileAccess;
}

}  // namespace

FirmwareFileLoad loadFirmwareFile(FirmwareImage& image, const std::string& path) {
  const fs::path file = utf8Path(path);
  std::ifstream in;
  if (const int failure = openImageFile(in, file)) return {failure, fault::kNone};

  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return {fault::kNone, fault::kFileAccess};
  image.fwLength = static_cast<std::int32_t>(
      std::min<std::uintmax_t>(size, std::numeric_limits<std::int32_t>::max()));
  if (size > kLongestImage) return {fault::kNone, fault::kOverflow};

  // Whatever an earlier file left in the buffer must read as 0.
  image.fwImage.fill(0);
  in.read(reinterpret_cast<char*>(image.fwImage.data()), static_cast<std::streamsize>(size));
  if (in.bad()) return {fault::kNone, fault::kFileAccess};
  return {};
}

}  // namespace mv4700
