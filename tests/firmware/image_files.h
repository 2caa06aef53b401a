#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>

#include "seams/text.h"
#include "seams/utf8_path.h"
#include "widgets/qt_bridge.h"

namespace mv4700::testing {

// A firmware image of `length` bytes: address fields at 28 and 36, the marker
// and a NUL-terminated version text where they point, other bytes not zero.
struct ImageShape {
  int length = 200;
  int markerAddress = 0x1500 + 100;
  int versionAddress = 0x1500 + 120;
  std::string marker = "4700IV";
  std::string version = std::string("V2.07 2026", 11);  // with its 0 byte
};

inline void putAddress(Bytes& image, int at, int address) {
  const auto size = static_cast<int>(image.size());
  if (at < size) image[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(address >> 8);
  if (at + 1 < size) image[static_cast<std::size_t>(at + 1)] = static_cast<std::uint8_t>(address);
}

inline void putBytes(Bytes& image, int at, std::string_view bytes) {
  for (int i = 0; i < static_cast<int>(bytes.size()); ++i) {
    const int k = at + i;
    if (k >= 0 && k < static_cast<int>(image.size()))
      image[static_cast<std::size_t>(k)] =
          static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
  }
}

inline Bytes imageBytes(const ImageShape& shape) {
  Bytes image(static_cast<std::size_t>(shape.length));
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<std::uint8_t>(0x80 | (i * 7 & 0x7F));
  putAddress(image, 28, shape.versionAddress);
  putAddress(image, 36, shape.markerAddress);
  putBytes(image, shape.markerAddress - 0x1500, shape.marker);
  putBytes(image, shape.versionAddress - 0x1500, shape.version);
  return image;
}

// Writes `bytes` to the file at `path` (UTF-8), replacing what it held.
inline bool writeBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream file(utf8Path(path), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return file.good();
}

// Bridge for the tests whose emulator and status box still speak Qt; goes
// when they speak Bytes and std::string.
inline QByteArray makeImage(const ImageShape& shape) {
  return qtBytes(imageBytes(shape));
}
inline bool writeFile(const QString& path, const QByteArray& image) {
  return writeBytes(str(path), bytes(image));
}

}  // namespace mv4700::testing
