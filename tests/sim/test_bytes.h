#pragma once

#include <cassert>
#include <span>
#include <string>
#include <string_view>

#include "seams/text.h"

namespace mv4700::testing {

// Bytes from pairs of hexadecimal digits; blanks between them only help the eye.
inline Bytes hexBytes(std::string_view text) {
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    assert(c >= 'A' && c <= 'F');
    return c - 'A' + 10;
  };
  Bytes bytes;
  std::string digits;
  for (const char c : text)
    if (c != ' ') digits += c;
  assert(digits.size() % 2 == 0);
  for (std::size_t i = 0; i < digits.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(digit(digits[i]) << 4 | digit(digits[i + 1])));
  return bytes;
}

// Lower-case hexadecimal, `separator` between the bytes.
inline std::string hexOf(std::span<const std::uint8_t> bytes, std::string_view separator = "") {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text += separator;
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

inline void appendPart(Bytes& to, std::span<const std::uint8_t> bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}
inline void appendPart(Bytes& to, std::string_view ascii) {
  appendPart(to, bytesOf(ascii));
}

// Bytes and ASCII texts one after the other.
template <typename... Parts>
Bytes joined(const Parts&... parts) {
  Bytes bytes;
  (appendPart(bytes, parts), ...);
  return bytes;
}

}  // namespace mv4700::testing
