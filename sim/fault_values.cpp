/*
 * Parses the text values of fault switches into counts, bounded unsigned numbers, finite numbers
 * and hex byte strings, and words the refusal messages.
 */
#include "sim/fault_values.h"

#include <cmath>

namespace mv4700 {

namespace {

// Returns -1 for anything that is not a hex digit in either case.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int> faultCount(std::string_view text) {
  const std::optional<int> n = parseInt(text);
  // Negative numbers are refused.
  return n && *n >= 0 ? n : std::nullopt;
}

std::optional<unsigned long long> faultUnsigned(std::string_view text, int base,
                                                unsigned long long most) {
  const std::string t = trimmed(text);
  std::string_view digits = t;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  // Only base 16 strips "0x"; "0x" on its own becomes empty and is refused below.
  if (base == 16 && digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    digits.remove_prefix(2);
  // What is left must be digits only: no second sign, no blank after the '+'.
  if (digits.empty()) return std::nullopt;
  // Every character must be a digit of the base, so "-5", "1 2" and, in base 10, "a" (value 10)
  // are refused before parsing.
  for (const char c : digits) {
    const int value = digitValue(c);
    if (value < 0 || value >= base) return std::nullopt;
  }
  const std::optional<long long> n = parseInteger(digits, base);
  // After the digit check the number cannot be negative, so the cast keeps its value for the
  // comparison with `most`.
  if (!n || static_cast<unsigned long long>(*n) > most) return std::nullopt;
  return static_cast<unsigned long long>(*n);
}

std::optional<double> faultNumber(std::string_view text) {
  const std::optional<double> n = parseDouble(text);
  return n && std::isfinite(*n) ? n : std::nullopt;
}

std::optional<Bytes> faultHexBytes(std::string_view text) {
  // Empty or odd-length text is refused: "0A1" has no partner for its last digit.
  if (text.empty() || text.size() % 2 != 0) return std::nullopt;
  Bytes bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digitValue(text[i]);
    const int low = digitValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // High digit takes the top four bits: "3F" gives 3 * 16 + 15 = 63.
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return bytes;
}

// "a::b" gives "a", "", "b"; text without a colon gives one part, and a trailing colon gives an
// empty last part.
std::vector<std::string_view> colonParts(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t colon = text.find(':');
    parts.push_back(text.substr(0, colon));
    if (colon == std::string_view::npos) return parts;
    text.remove_prefix(colon + 1);
  }
}

std::string badFaultValue(std::string_view name, std::string_view value) {
  return "bad value for " + std::string(name) + ": \"" + std::string(value) + "\"";
}

std::string unknownFault(std::string_view name) {
  return "unknown fault \"" + std::string(name) + "\"";
}

}  // namespace mv4700
