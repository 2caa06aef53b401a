#pragma once

#include <cstdint>

#include "seams/text.h"
#include "sim/reader_settings.h"

namespace mv4700 {

// What the reader sends when an iButton touches it: prefix, the chosen digits
// of the 16-digit ID, postfix and delimiter.
Bytes buttonTouchText(const ReaderSettings& settings, std::uint64_t buttonId);

// What the reader sends when the iButton leaves it: the on-remove characters.
Bytes buttonRemoveText(const ReaderSettings& settings);

}  // namespace mv4700
