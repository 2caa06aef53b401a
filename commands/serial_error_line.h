#pragma once

#include <QString>

#include "seams/number_text.h"
#include "seams/qt_bridge.h"

namespace mv4700 {

// A serial command's error line: the text, then the recorded failure number
// with its leading blank (" 0" when none was recorded).
inline QString serialErrorLine(const QString& text, int failure) {
  return text + qt(signedNumberText(failure));
}

}  // namespace mv4700
