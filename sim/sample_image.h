#pragma once

#include <string_view>

#include "seams/text.h"

namespace mv4700 {

// A program image for tests and demonstrations: `length` bytes from the image
// base, not all zero, with the identity marker "4700IV" and `version` (in
// Latin-1, ended by a 0 byte) where the address fields at offsets 36 and 28
// point. Empty when the length cannot hold them or exceeds the program memory.
Bytes makeSampleImage(int length, std::string_view version);

// The smallest length makeSampleImage accepts for `version`.
int sampleImageMinimumLength(std::string_view version);

}  // namespace mv4700
