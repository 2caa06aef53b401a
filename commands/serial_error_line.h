#pragma once

#include <string>
#include <string_view>

#include "seams/number_text.h"

namespace mv4700 {

// A serial command's error line: the text, then the recorded failure number
// with its leading blank (" 0" when none was recorded).
inline std::string serialErrorLine(std::string_view text, int failure) {
  return std::string(text) + signedNumberText(failure);
}

}  // namespace mv4700
