#pragma once

#include <string>

#include "firmware/firmware_image.h"

namespace mv4700 {

struct FirmwareFileLoad {
  int openFailure = fault::kNone;  // the file could not be opened: 53, 75 or 76
  int fault = fault::kNone;        // opened, but reading it faulted: 6 or 75
};

// Reads the file at `path` (UTF-8) as raw bytes into `image` and sets fwLength
// to its length. Only a regular file is opened; a file too long for the image
// is never read.
FirmwareFileLoad loadFirmwareFile(FirmwareImage& image, const std::string& path);

}  // namespace mv4700
