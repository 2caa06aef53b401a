#pragma once

#include <locale>
#include <sstream>
#include <string>

namespace mv4700 {

// A number of seconds as the firmware lines show it: up to six significant
// digits, no trailing zeros ("20", "0.5", "1e+06"), a point in every locale.
inline std::string secondsText(double seconds) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << seconds;
  return text.str();
}

}  // namespace mv4700
