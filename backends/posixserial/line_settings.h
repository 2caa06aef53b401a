#pragma once

#include <termios.h>

#include <optional>
#include <string>

namespace mv4700 {

// A line's settings as the port's settings text gives them: "9600,n,8,1" is
// baud, parity letter (n, e, o, m, s), data bits (5 to 8) and stop bits (1
// or 2), blanks around each field and the letter's case ignored.
struct LineSettings {
  speed_t speed = B9600;
  char parity = 'N';
  int dataBits = 8;
  int stopBits = 1;
};

// Empty for a text the line cannot run: not four fields, a number out of
// range, a speed the terminal driver has no constant for, 1.5 stop bits.
std::optional<LineSettings> parseLineSettings(const std::string& text);

// `base` (the line's attributes as they are) turned raw, no flow control, the
// receiver on, reads that never block, with `settings` applied.
termios rawLine(termios base, const LineSettings& settings);

}  // namespace mv4700
