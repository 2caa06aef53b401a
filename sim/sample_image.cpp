/*
 * Builds a repeatable test image of the requested length. It then writes the marker and a 0-ended
 * Latin-1 version string at fixed offsets, and stores their absolute addresses, high byte first,
 * in two address fields.
 */
#include "sim/sample_image.h"

#include <algorithm>
#include <string_view>

#include "sim/image_receiver.h"

namespace mv4700 {

namespace {

constexpr int kMarkerOffset = 0x30;
constexpr int kVersionOffset = 0x40;
constexpr std::string_view kMarker = "4700IV";

void putAddress(Bytes& image, int at, int offset) {
  const int address = kImageBase + offset;
  image[at] = static_cast<std::uint8_t>(address >> 8);
  image[at + 1] = static_cast<std::uint8_t>(address & 0xFF);
}

}  // namespace

int sampleImageMinimumLength(std::string_view version) {
  // For example, a 5-character version needs 0x40 + 5 + 1 = 70 bytes, the last one for the ending
  // 0.
  return kVersionOffset + static_cast<int>(characterCount(version)) + 1;
}

Bytes makeSampleImage(int length, std::string_view version) {
  const Bytes versionBytes = utf8ToLatin1(version);
  // A 0 inside the version would end it early, so such a version gives an empty image, as a bad
  // length does.
  if (length < sampleImageMinimumLength(version) || length > ImageReceiver::kMaxLength ||
      std::find(versionBytes.begin(), versionBytes.end(), 0) != versionBytes.end())
    return {};
  Bytes image(length);
  // The filler is not all zero: index 0 holds 11 and index 1 holds 48.
  for (int i = 0; i < length; ++i) image[i] = static_cast<std::uint8_t>((i * 37 + 11) & 0xFF);
  putAddress(image, 28, kVersionOffset);
  putAddress(image, 36, kMarkerOffset);
  std::copy(kMarker.begin(), kMarker.end(), image.begin() + kMarkerOffset);
  std::copy(versionBytes.begin(), versionBytes.end(), image.begin() + kVersionOffset);
  image[kVersionOffset + versionBytes.size()] = 0;
  return image;
}

}  // namespace mv4700
