/*
 * Formats numbers and text the same way in every locale: fixed decimals rounded on the double's
 * exact value, zero padding, alignment by character count, and folding of blanks.
 */
#include "cli/text_format.h"

#include <cmath>

#include "seams/text.h"

namespace mv4700::cli {

std::string fixedDecimals(double value, int decimals) {
  long long unitsPerOne = 1;
  // The scale is ten to the power decimals, e.g. 2 gives 100.
  for (int k = 0; k < decimals; ++k) unitsPerOne *= 10;
  const auto scale = static_cast<double>(unitsPerOne);
  const double magnitude = std::fabs(value);
  const double product = magnitude * scale;
  long long units = 0;
  // Below 9e15 a double holds every whole number exactly, so floor and the half test are exact.
  if (product < 9e15) {
    // The product's exact value is product + error: whether it lies at or
    // past the half is decided on that, not on the rounded product.
    const double error = std::fma(magnitude, scale, -product);
    double whole = std::floor(product);
    // For 0.25 at one decimal the product 2.5 is exact and the error is 0, so 0 >= 0 rounds up to
    // 3, giving "0.3". For 0.15 the product rounds to 1.5, but the error is negative, so 0 >= a
    // positive number fails, giving 1 and "0.1".
    if (product - whole - 0.5 >= -error) whole += 1;
    units = static_cast<long long>(whole);
  } else {
    units = std::llround(product);
  }
  std::string text = (value < 0 ? "-" : "") + decimalText(units / unitsPerOne);
  // Units 123 at two decimals give "1" and "23", so "1.23".
  if (decimals > 0) text += "." + zeroPadded(units % unitsPerOne, decimals);
  return text;
}

std::string zeroPadded(long long n, int width) {
  const std::string digits = decimalText(n < 0 ? -n : n);
  const std::size_t zeros =
      static_cast<int>(digits.size()) < width ? static_cast<std::size_t>(width) - digits.size() : 0;
  // The sign goes before the zeros: -5 at width 3 gives "-005".
  return (n < 0 ? "-" : "") + std::string(zeros, '0') + digits;
}

std::string rightAligned(std::string text, std::size_t width) {
  // Counts characters, not bytes, so multibyte text pads to the same width.
  const std::size_t count = characterCount(text);
  if (count < width) text.insert(0, width - count, ' ');
  return text;
}

std::string leftAligned(std::string text, std::size_t width) {
  const std::size_t count = characterCount(text);
  if (count < width) text.append(width - count, ' ');
  return text;
}

std::string simplified(std::string_view text) {
  std::u32string out;
  bool blank = false;
  for (const char32_t c : characters(text)) {
    if (isWhiteSpace(c)) {
      // A blank only marks a gap after some output, so leading blanks vanish. A trailing blank is
      // never written, because the space is added only before the next character: " a \n b " gives
      // "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out += U' ';
    blank = false;
    out += c;
  }
  return utf8(out);
}

}  // namespace mv4700::cli
