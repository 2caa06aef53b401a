/*
 * Checks that a chosen file is firmware for the reader and asks before flashing.
 * confirmFirmwareFile loads the file and reads the marker address field; the six bytes there must
 * spell the marker. It then reads the version address field and shows the version text in a
 * confirmation box. An open failure ends as FileProblem, a wrong file as Refused, and the answer
 * decides Done or Declined.
 */
#include "firmware/first_stage.h"

#include "firmware/firmware_file.h"
#include "seams/dialogs.h"
#include "seams/number_text.h"
#include "seams/text.h"

namespace mv4700 {

namespace {

constexpr const char* kMarker = "4700IV";
constexpr int kMarkerLength = 6;

// fwText becomes the six marker bytes when the marker address is usable.
int readMarker(FirmwareImage& image) {
  if (const int f = Fwaddress(image, kMarkerAddressHi, kMarkerAddressHi + 1)) return f;
  // An offset of 1 or less leaves fwText as the address text, which never equals the marker, so
  // such a file is refused.
  if (image.fwOffset > 1) {
    Bytes marker;
    for (int k = image.fwOffset; k < image.fwOffset + kMarkerLength; ++k)
      marker.push_back(image.byteAt(k));
    image.fwText = latin1ToUtf8(marker);
  }
  return fault::kNone;
}

// fwText becomes the printable part of the version text, up to its 0 byte.
int readVersionText(FirmwareImage& image) {
  if (const int f = Fwaddress(image, kVersionAddressHi, kVersionAddressHi + 1)) return f;
  if (image.fwOffset > 1) {
    image.fwText.clear();
    // byteAt returns 0 at fwLength and beyond, so the loop stops at the file's end even without a
    // 0 byte; bytes outside 0x20..0x7F are skipped.
    for (std::int64_t k = image.fwOffset; k <= image.fwLength; ++k) {
      const std::uint8_t b = image.byteAt(k);
      if (b == 0) break;
      if (b >= 0x20 && b <= 0x7F) image.fwText += static_cast<char>(b);
    }
  }
  return fault::kNone;
}

void showError(Dialogs& dialogs, const std::string& text) {
  dialogs.show(Dialogs::Icon::Critical, Dialogs::Buttons::Ok, std::string("Error"), text);
}

}  // namespace

Outcome confirmFirmwareFile(FirmwareImage& image, Dialogs& dialogs, const std::string& filePath,
                            bool rescue) {
  const FirmwareFileLoad load = loadFirmwareFile(image, filePath);
  if (load.openFailure != fault::kNone) {
    showError(dialogs, "Open binary file error! " + signedNumberText(load.openFailure));
    return Outcome::FileProblem;
  }

  const auto notFirmware = [&](int faultNumber) {
    showError(dialogs, "File: " + filePath + " is not firmware for TQ-4700! " +
                           signedNumberText(faultNumber));
    return Outcome::Refused;
  };
  int f = load.fault;
  if (f == fault::kNone) f = readMarker(image);
  // A load fault skips the marker read so that its number is shown; a wrong marker alone shows 0.
  if (f != fault::kNone || image.fwText != kMarker) return notFirmware(f);
  if (const int versionFault = readVersionText(image)) return notFirmware(versionFault);

  const std::string lead =
      rescue ? "Rescue of a reader left in its loader, without a program.\n\n" : "";
  const std::string question = lead + "The version message of binary file: \n" + image.fwText +
                               "\n\nAre you sure to start flash ?\n";
  const Dialogs::Answer answer = dialogs.show(Dialogs::Icon::Question, Dialogs::Buttons::OkCancel,
                                              std::string("Firmware Update"), question);
  return answer == Dialogs::Answer::Ok ? Outcome::Done : Outcome::Declined;
}

}  // namespace mv4700
