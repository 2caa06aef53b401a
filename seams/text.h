#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mv4700 {

// Bytes as they go to and come from a reader or a file.
using Bytes = std::vector<std::uint8_t>;

// Text is UTF-8 in std::string everywhere in the core. A reader and the
// settings file speak Latin-1: one byte, one character. These are the only
// places where the two meet.
std::string latin1ToUtf8(std::span<const std::uint8_t> bytes);
std::string latin1ToUtf8(std::string_view bytes);
// A character beyond Latin-1 becomes '?', as the reader could not hold it.
Bytes utf8ToLatin1(std::string_view text);

// UTF-8 decoded into characters; a malformed sequence reads as U+FFFD for
// each byte it spoils, so nothing is dropped silently.
std::u32string characters(std::string_view text);
std::string utf8(std::u32string_view characters);
std::string utf8(char32_t character);
std::size_t characterCount(std::string_view text);

// The first `n` characters (all of them when there are fewer).
std::string leftCharacters(std::string_view text, std::size_t n);
// From character `from` on, `n` of them at most; past the end it gives "".
std::string midCharacters(std::string_view text, std::size_t from,
                          std::size_t n = std::string_view::npos);
// Without the blanks at both ends (Unicode white space, as the window's text
// boxes count it).
std::string trimmed(std::string_view text);
bool isWhiteSpace(char32_t c);

std::string toUpperAscii(std::string_view text);

// Whole numbers the same in every locale. Surrounding white space is allowed;
// anything else that is not a digit of `base` (a sign counts for base 10 only)
// makes the text no number. Out of range is no number too.
std::optional<long long> parseInteger(std::string_view text, int base = 10);
std::optional<int> parseInt(std::string_view text, int base = 10);

// A decimal fraction ("1.5", "-2", "3e-2") in the C locale's spelling.
std::optional<double> parseDouble(std::string_view text);

std::string decimalText(long long n);

// Byte views of text, for writing text to a port or a file.
inline std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string textOf(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace mv4700
