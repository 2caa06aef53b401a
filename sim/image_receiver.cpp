/*
 * Collects a program image byte by byte, with or without an announced length, and finds the
 * version text inside a finished image.
 */
#include "sim/image_receiver.h"

#include <algorithm>

namespace mv4700 {

void ImageReceiver::beginUnannounced() {
  image_.clear();
  announced_ = -1;
  received_ = 0;
}

bool ImageReceiver::beginAnnounced(int length) {
  beginUnannounced();
  if (length < 1 || length > kMaxLength) return false;
  announced_ = length;
  return true;
}

bool ImageReceiver::append(std::uint8_t byte) {
  if (announced_ < 0) {
    // Without a length, bytes stop being taken at kMaxLength.
    if (received_ >= kMaxLength) return false;
  } else if (received_ >= announced_) {
    // Announced 10 gives (10 / 6 + 2) * 6 = 18: the received count may run from 10 to 17 on zero
    // pad bytes, which are counted but not stored.
    const int padEnd = (announced_ / kUsbBlock + 2) * kUsbBlock;
    if (byte != 0 || received_ >= padEnd) return false;
    ++received_;
    return true;
  }
  image_.push_back(byte);
  ++received_;
  return true;
}

Bytes imageVersionText(std::span<const std::uint8_t> image) {
  if (image.size() < 30) return {};
  // High byte first: bytes 0x15, 0x40 give 0x1540, offset 0x40 = 64 into the image.
  const int address = (image[28] << 8) | image[29];
  const int offset = address - kImageBase;
  if (offset < 0 || static_cast<std::size_t>(offset) >= image.size()) return {};
  const auto first = image.begin() + offset;
  return Bytes(first, std::find(first, image.end(), std::uint8_t{0}));
}

}  // namespace mv4700
