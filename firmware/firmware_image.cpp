/*
 * Reads a big-endian address field from the image, records it as &H text and turns it into a file
 * offset by subtracting the image base.
 */
#include "firmware/firmware_image.h"

#include <limits>

#include "seams/number_text.h"

namespace mv4700 {

int Fwaddress(FirmwareImage& image, int hiIndex, int loIndex) {
  const std::uint8_t hi = image.byteAt(hiIndex, static_cast<std::int64_t>(image.fwImage.size()));
  const std::uint8_t lo = image.byteAt(loIndex, static_cast<std::int64_t>(image.fwImage.size()));
  const std::string loText = hexText(lo);
  // Only the low byte is padded to two digits, so hi 0, lo 0 gives "&H000".
  image.fwText = "&H" + hexText(hi) + std::string(2 - loText.size(), '0') + loText;

  // At most four hex digits: a signed 16-bit value, so 0x8000..0xFFFF are negative.
  const int address = static_cast<std::int16_t>(static_cast<std::uint16_t>(hi << 8 | lo));
  // Example: 0x150A gives offset 10. 0x8000 reads as -32768, and -32768 - 0x1500 falls below the
  // 16-bit minimum, so overflow is returned.
  const int offset = address - kFirmwareImageBase;
  if (offset < std::numeric_limits<std::int16_t>::min()) return fault::kOverflow;
  image.fwOffset = static_cast<std::int16_t>(offset);
  return fault::kNone;
}

}  // namespace mv4700
