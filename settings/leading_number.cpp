#include "settings/leading_number.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace mv4700 {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The value of a decimal number in the C locale's spelling, correctly
// rounded. A stream that reads a number out of range fails and leaves the
// largest finite value or an infinity (overflow), or the value nearest to it
// (underflow). Overflow gives an infinity and underflow to zero a plain 0,
// whatever the sign, as the settings have always been read.
double decimalValue(const std::string& number) {
  std::istringstream in(number);
  in.imbue(std::locale::classic());
  double value = 0;
  in >> value;
  constexpr double kLargest = std::numeric_limits<double>::max();
  if (in.fail() && (std::isinf(value) || std::fabs(value) == kLargest)) {
    return std::copysign(std::numeric_limits<double>::infinity(), value);
  }
  const std::size_t mantissaEnd = number.find('e');
  const bool underflow =
      value == 0 && number.substr(0, mantissaEnd).find_first_of("123456789") != std::string::npos;
  return underflow ? 0.0 : value;
}

}  // namespace

double leadingNumber(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;

  std::string number;
  if (i < n && (text[i] == '+' || text[i] == '-')) number += text[i++];
  int mantissaDigits = 0;
  for (; i < n && isDigit(text[i]); ++i, ++mantissaDigits) number += text[i];
  if (i < n && text[i] == '.') {
    number += text[i++];
    for (; i < n && isDigit(text[i]); ++i, ++mantissaDigits) number += text[i];
  }
  if (mantissaDigits == 0) return 0.0;

  // The exponent counts only when at least one digit follows its letter.
  if (i < n && std::string_view("eEdD").find(text[i]) != std::string_view::npos) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    const std::size_t digitsFrom = j;
    for (; j < n && isDigit(text[j]); ++j) exponent += text[j];
    if (j > digitsFrom) number += exponent;
  }
  return decimalValue(number);
}

double roundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5) return below + 1.0;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

int clampWhole(double rounded, int lo, int hi) {
  if (std::isnan(rounded) || rounded <= lo) return lo;
  if (rounded >= hi) return hi;
  return static_cast<int>(rounded);
}

}  // namespace mv4700
