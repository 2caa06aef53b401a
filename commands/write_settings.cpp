/*
 * Writes a settings image to the reader over USB, or over RS232 when no USB reader was found.
 * writeSettings builds the image once and refuses before any search when the fields cannot be
 * packed. Usbsearch and Comsearch then pick the link, and each write path reports on the status
 * box, closes its link and returns whether the reader acknowledged. USB sends the image as five
 * eight-byte blocks, one command each, then reads one report; RS232 sends it whole and waits for a
 * six-byte acknowledgement.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "commands/commands.h"
#include "commands/serial_error_line.h"
#include "link/device_session.h"
#include "seams/clock.h"
#include "seams/number_text.h"
#include "seams/status_box.h"
#include "seams/text.h"
#include "settings/settings_image.h"

namespace mv4700 {
namespace {

// The USB acknowledgement is the serial one with report id 0 in front.
constexpr std::array<std::uint8_t, 7> kUsbAck{0x00, 0x1B, 0x1D, 0x00, 0x10, 0x01, 0xAA};
constexpr std::array<std::uint8_t, 6> kSerialAck{0x1B, 0x1D, 0x00, 0x10, 0x01, 0xAA};
constexpr std::size_t kUsbBlockSize = 8;
constexpr int kUsbBlocks = 5;

// The image, or the line that says why the fields cannot travel.
std::optional<Bytes> writeImage(const SettingsFields& fields, std::string& refusal) {
  return assembleSettingsImage(kWriteSettingsCommand, Packsettings(fields), fields, &refusal);
}

// Block k (from 1) of the image; the last one is short, and goes zero-filled.
std::span<const std::uint8_t> usbBlock(const Bytes& image, int k) {
  // Clamping `from` to the size keeps the subspan in range: for a 36-byte image, block 5 starts at
  // 32 and holds 4 bytes, and a block starting past the end is empty.
  const std::size_t from = std::min(image.size(), kUsbBlockSize * static_cast<std::size_t>(k - 1));
  return std::span(image).subspan(from, std::min(kUsbBlockSize, image.size() - from));
}

bool writeOverUsb(DeviceSession& s, const Bytes& image) {
  UsbLink& usb = s.usb;
  s.status.printOpen("Wrote memory block:");
  s.status.refresh();
  bool allSent = true;
  bool match = false;
  for (int k = 1; k <= kUsbBlocks; ++k) {
    usb.sendCommand(usbBlock(image, k));
    if (usb.hidStatus != 0) {
      // The line keeps the blocks that went out and ends with the library's number.
      allSent = false;
      s.status.emptyLine();
      s.status.printLine("Programming settings to TQ-4700 USB Error! " + hexText(usb.hidStatus));
      break;
    }
    const std::string block = " " + std::to_string(k) + " ";
    // Each block number continues the open status line and the fifth one ends it, so all five
    // numbers share one line after "Wrote memory block:".
    if (k < kUsbBlocks) {
      s.status.printOpen(block);
    } else {
      s.status.printLine(block);
    }
    s.status.refresh();
  }
  // The reply is read only when all five blocks went out; a send failure leaves match false.
  if (allSent) {
    delay(s.clock, 1);
    usb.readReports(1);
    std::copy(kUsbAck.begin(), kUsbAck.end(), usb.inReport.begin());
    match = usb.replyStartsWith(kUsbAck);
    s.status.printLine(match ? std::string("Programming settings to TQ-4700 USB OK!")
                             : "Programming settings to TQ-4700 USB Error! " +
                                   hexText(usb.hidStatus));
  }
  s.status.refresh();
  usb.Usbclose();
  // Setting kUsb after closing tells writeSettings that a USB reader was found, so the serial
  // search is skipped.
  s.linkState() = link_state::kUsb;
  return match;
}

bool writeOverSerial(DeviceSession& s, const Bytes& image) {
  SerialLink& serial = s.serial;
  serial.txBytes = image;
  serial.port().clearError();
  serial.sendTxBytes();
  serial.Comwait(6, 1.0f);
  // Only rxDone 1 with exactly the six acknowledgement bytes moves to 8; any other reply, or a
  // port error, ends in the error line with the port's failure number.
  if (serial.rxDone == 1 && serial.rxBytes == Bytes(kSerialAck.begin(), kSerialAck.end())) {
    s.status.printLine("Programming settings to TQ-4700 RS232 OK!");
    serial.rxDone = 8;
  }
  const int failure = serial.port().lastError();
  const bool written = failure == 0 && serial.rxDone == 8;
  if (!written) {
    s.status.printLine(serialErrorLine("Programming settings to TQ-4700 RS232 Error!", failure));
  }
  s.status.refresh();
  serial.closePort();
  return written;
}

}  // namespace

Outcome writeSettings(DeviceSession& s, const SettingsFields& fields) {
  // A text the image cannot carry is refused before the reader is contacted.
  std::string refusal;
  const std::optional<Bytes> image = writeImage(fields, refusal);
  if (!image) {
    s.status.clear();
    s.status.printLine(refusal);
    s.status.refresh();
    s.linkState().clear();
    return Outcome::Refused;
  }

  bool found = false;
  bool written = false;
  s.usb.Usbsearch();
  if (s.linkState() == link_state::kOk) {
    found = true;
    written = writeOverUsb(s, *image);
  }
  if (s.linkState() != link_state::kUsb) {
    s.serial.Comsearch();
    if (s.serial.comPort != 0) {
      found = true;
      written = writeOverSerial(s, *image);
    }
  }
  // Cleared after either path, or after none was found, so the next command starts its own search.
  s.linkState().clear();
  return searchedOutcome(found, written);
}

}  // namespace mv4700
