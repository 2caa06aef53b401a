#include "firmware/firmware_file.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>

#include "settings/open_for_reading.h"

namespace mv4700 {

namespace {

// The byte count must fit a signed 16-bit number.
constexpr std::streamoff kLongestImage = std::numeric_limits<std::int16_t>::max();

}  // namespace

FirmwareFileLoad loadFirmwareFile(FirmwareImage& image, const std::string& path) {
  std::ifstream file;
  if (const int failure = openForReading(file, path)) return {failure, fault::kNone};

  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  file.seekg(0, std::ios::beg);
  if (size < 0) return {fault::kNone, fault::kFileAccess};
  image.fwLength = static_cast<std::int32_t>(
      std::min<std::streamoff>(size, std::numeric_limits<std::int32_t>::max()));
  if (size > kLongestImage) return {fault::kNone, fault::kOverflow};

  // Whatever an earlier file left in the buffer must read as 0.
  image.fwImage.fill(0);
  // A file that shrank meanwhile reads as far as it goes, the rest as 0.
  file.read(reinterpret_cast<char*>(image.fwImage.data()), size);
  if (file.bad()) return {fault::kNone, fault::kFileAccess};
  return {};
}

}  // namespace mv4700
