/*
 * Builds the bytes the simulated reader sends from its stored settings when a button touches it
 * and when it leaves.
 */
#include "sim/button_text.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace mv4700 {

namespace {

std::string_view delimiterText(std::uint8_t code) {
  switch (code) {
    case 0:
      return "\r\n";
    case 1:
      return "\r";
    case 2:
      return "\n";
    case 3:
      return "\t";
    default:  // 4 is "none"; the firmware treats unknown codes the same way
      return {};
  }
}

void append(Bytes& to, std::span<const std::uint8_t> bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

}  // namespace

Bytes buttonTouchText(const ReaderSettings& settings, std::uint64_t buttonId) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::uint8_t, 16> digits{};
  // Fills from the end, one low nibble per step, so the ID reads as 16 uppercase hex digits with
  // the most significant first.
  for (int i = 15; i >= 0; --i, buttonId >>= 4) digits[i] = kDigits[buttonId & 0xF];
  const int start = std::min<int>(settings.at(ReaderSettings::kStart), 16);
  // Count is cut to the digits left after start: start 14 with count 5 yields digits 14 and 15
  // only, and start 16 yields none.
  const int count = std::min<int>(settings.at(ReaderSettings::kCount), 16 - start);
  Bytes text = settings.text(ReaderSettings::kPrefixLength);
  append(text, std::span(digits).subspan(start, count));
  append(text, settings.text(ReaderSettings::kPostfixLength));
  append(text, bytesOf(delimiterText(settings.at(ReaderSettings::kDelimiter))));
  return text;
}

Bytes buttonRemoveText(const ReaderSettings& settings) {
  return settings.text(ReaderSettings::kOnRemoveLength);
}

}  // namespace mv4700
