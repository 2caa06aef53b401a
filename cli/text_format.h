#pragma once

#include <string>
#include <string_view>

namespace mv4700::cli {

// `value` with `decimals` digits after the point ("12.3"), the same in every
// locale; a half rounds away from zero, as the exact value of the double
// decides (0.25 gives "0.3", 0.15, a hair below, "0.1").
std::string fixedDecimals(double value, int decimals);

// `n` in decimal, with zeros in front up to `width` digits.
std::string zeroPadded(long long n, int width);

// `text` with blanks in front up to `width` characters.
std::string rightAligned(std::string text, std::size_t width);
// `text` with blanks after it up to `width` characters.
std::string leftAligned(std::string text, std::size_t width);

// Without blanks at the ends, each run of blanks inside as one space.
std::string simplified(std::string_view text);

}  // namespace mv4700::cli
