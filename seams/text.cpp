/*
 * Converts between Latin-1 bytes, UTF-8 text and code points, and parses numbers out of text.
 * Decoding goes through characters(), which turns each malformed byte into U+FFFD and moves on by
 * one byte. Counting, slicing and trimming therefore work on code points, not bytes, and never
 * fail on bad input. utf8() encodes code points back. The parsers trim first and accept only text
 * that is wholly one number, else they return nothing.
 */
#include "seams/text.h"

#include <charconv>
#include <climits>
#include <locale>
#include <sstream>

namespace mv4700 {

std::string latin1ToUtf8(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const std::uint8_t b : bytes) {
    if (b < 0x80) {
      text += static_cast<char>(b);
    } else {
      // Latin-1 never exceeds 0xFF, so two bytes always suffice: 0xE9 gives 0xC0|3 = 0xC3, then
      // 0x80|0x29 = 0xA9.
      text += static_cast<char>(0xC0 | (b >> 6));
      text += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return text;
}

std::string latin1ToUtf8(std::string_view bytes) {
  return latin1ToUtf8(bytesOf(bytes));
}

Bytes utf8ToLatin1(std::string_view text) {
  Bytes bytes;
  bytes.reserve(text.size());
  for (const char32_t c : characters(text))
    bytes.push_back(c < 0x100 ? static_cast<std::uint8_t>(c) : '?');
  return bytes;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of the sequence a lead byte opens, 0 for a byte that opens none.
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only open overlong two-byte forms, so they start no sequence. Continuation
  // bytes 0x80–0xBF and leads from 0xF5 up return 0 as well.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::u32string characters(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = sequenceLength(lead);
    if (length == 1) {
      out += lead;
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text is unsound before any continuation byte is read.
    bool sound = length > 0 && i + length <= text.size();
    // Keeps only the payload bits of the lead byte. The loop then shifts in six bits per
    // continuation byte.
    char32_t c = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (int k = 1; sound && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      sound = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (sound) {
      // For example, E0 80 80 decodes to 0, below 0x800, so it is an overlong form and is
      // rejected.
      sound = !(length == 3 && c < 0x800) && !(length == 4 && (c < 0x10000 || c > 0x10FFFF)) &&
              !(c >= 0xD800 && c <= 0xDFFF);
    }
    if (sound) {
      out += c;
      i += length;
    } else {
      out += kReplacement;
      // Only one byte is skipped so the bytes after a bad lead are judged on their own: "\xC3A"
      // yields U+FFFD and then 'A'.
      ++i;
    }
  }
  return out;
}

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string utf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (const char32_t c : chars) out += utf8(c);
  return out;
}

std::size_t characterCount(std::string_view text) {
  return characters(text).size();
}

std::string leftCharacters(std::string_view text, std::size_t n) {
  return midCharacters(text, 0, n);
}

std::string midCharacters(std::string_view text, std::size_t from, std::size_t n) {
  const std::u32string chars = characters(text);
  // A start past the end gives empty text. substr clamps n, so a count past the end takes the
  // rest.
  if (from >= chars.size()) return {};
  return utf8(std::u32string_view(chars).substr(from, n));
}

bool isWhiteSpace(char32_t c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string trimmed(std::string_view text) {
  const std::u32string chars = characters(text);
  std::size_t first = 0;
  std::size_t last = chars.size();
  while (first < last && isWhiteSpace(chars[first])) ++first;
  while (last > first && isWhiteSpace(chars[last - 1])) --last;
  return utf8(std::u32string_view(chars).substr(first, last - first));
}

std::string toUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::optional<long long> parseInteger(std::string_view text, int base) {
  const std::string t = trimmed(text);
  std::string_view digits = t;
  if (digits.empty()) return std::nullopt;
  bool negative = false;
  // A sign is taken only in base 10. In other bases the check below rejects a leading sign.
  if (base == 10 && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // from_chars takes no sign of its own beyond '-', and no blanks.
  if (digits.empty() || digits.front() == '-' || digits.front() == '+') return std::nullopt;
  unsigned long long magnitude = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  // Every digit must be consumed, so "12x" fails. A value beyond unsigned long long fails with
  // result_out_of_range.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (negative) {
    if (magnitude > static_cast<unsigned long long>(LLONG_MAX) + 1) return std::nullopt;
    // LLONG_MAX + 1 is the magnitude of LLONG_MIN and cannot be negated as a long long, so
    // "-9223372036854775808" takes this branch.
    return magnitude == static_cast<unsigned long long>(LLONG_MAX) + 1
               ? LLONG_MIN
               : -static_cast<long long>(magnitude);
  }
  if (magnitude > static_cast<unsigned long long>(LLONG_MAX)) return std::nullopt;
  return static_cast<long long>(magnitude);
}

std::optional<int> parseInt(std::string_view text, int base) {
  const std::optional<long long> n = parseInteger(text, base);
  // Values outside int give nothing rather than being truncated.
  if (!n || *n < INT_MIN || *n > INT_MAX) return std::nullopt;
  return static_cast<int>(*n);
}

std::optional<double> parseDouble(std::string_view text) {
  const std::string t = trimmed(text);
  if (t.empty()) return std::nullopt;
  std::istringstream in(t);
  // The classic locale keeps '.' as the decimal point whatever the global locale is.
  in.imbue(std::locale::classic());
  double value = 0;
  in >> value;
  // Text after the number makes parsing fail, so "1.5x" gives nothing. Blanks around the number
  // were already trimmed.
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return value;
}

std::string decimalText(long long n) {
  return std::to_string(n);
}

}  // namespace mv4700
