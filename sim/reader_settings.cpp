/*
 * Keeps the reader's 31 settings bytes and edits its length-prefixed text fields in place. The
 * static pair maps baud codes to line speeds and back.
 */
#include "sim/reader_settings.h"

#include <algorithm>

namespace mv4700 {

ReaderSettings::ReaderSettings() {
  // Every byte starts as a blank, so the text slots are padded. The lines below then overwrite
  // only the scalar fields.
  bytes_.fill(0x20);
  bytes_[kBaud] = 0;
  bytes_[kPs2Lock] = 0;
  bytes_[kDelimiter] = 0;
  bytes_[kStart] = 0;
  bytes_[kCount] = 16;
  bytes_[kPrefixLength] = 0;
  bytes_[kPostfixLength] = 0;
  bytes_[kOnRemoveLength] = 0;
  bytes_[kBuzzer] = 1;
  bytes_[kCapsLock] = 0;
}

Bytes ReaderSettings::toBytes() const {
  return Bytes(bytes_.begin(), bytes_.end());
}

Bytes ReaderSettings::text(Offset lengthOffset) const {
  // A stored length of, say, 9 still yields just the seven slot bytes.
  const int length = std::min<int>(bytes_[lengthOffset], kTextSize);
  const auto first = bytes_.begin() + lengthOffset + 1;
  return Bytes(first, first + length);
}

void ReaderSettings::setText(Offset lengthOffset, std::span<const std::uint8_t> text) {
  const int length = std::min<int>(static_cast<int>(text.size()), kTextSize);
  bytes_[lengthOffset] = static_cast<std::uint8_t>(length);
  // Unused slots become blanks, so no tail of an older, longer text remains.
  for (int i = 0; i < kTextSize; ++i)
    bytes_[lengthOffset + 1 + i] = i < length ? text[i] : std::uint8_t{0x20};
}

int ReaderSettings::baudOfCode(std::uint8_t code) {
  switch (code) {
    case 0:
      return 9600;
    case 6:
      return 19200;
    case 8:
      return 57600;
    case 9:
      return 115200;
    default:
      return 0;
  }
}

int ReaderSettings::codeOfBaud(int baud) {
  // Tries the four known codes in turn: 57600 returns 8, while 38400 matches none and returns -1.
  for (int code : {0, 6, 8, 9})
    if (baudOfCode(static_cast<std::uint8_t>(code)) == baud) return code;
  return -1;
}

}  // namespace mv4700
