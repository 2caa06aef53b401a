#pragma once

#include <optional>
#include <string>

namespace mv4700 {

// A serial line's settings as the port's settings text gives them:
// "9600,n,8,1" is baud, parity letter (n, e, o, m, s, kept in upper case),
// data bits (5 to 8) and stop bits (1 or 2), blanks around each field and the
// letter's case ignored. Each serial backend turns it into its system's terms.
struct LineSettingsText {
  int baud = 9600;
  char parity = 'N';
  int dataBits = 8;
  int stopBits = 1;
};

// Empty for a text no line can run: not four fields, a number out of range,
// an unknown parity letter, 1.5 stop bits.
std::optional<LineSettingsText> parseLineSettingsText(const std::string& text);

}  // namespace mv4700
