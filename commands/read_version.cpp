#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>

#include "commands/commands.h"
#include "commands/serial_error_line.h"
#include "commands/version_exchange.h"
#include "commands/version_text.h"
#include "link/device_session.h"
#include "seams/status_box.h"
#include "seams/text.h"

namespace mv4700 {
namespace {

constexpr int kIndexOutOfRange = 9;

constexpr std::array<std::uint8_t, 2> kVersionCommand{0x1B, 0x01};
// The serial reply: 1B 01, a length byte n, the n bytes of text; at least
// this many bytes in all.
constexpr std::size_t kShortestSerialReply = 10;

std::optional<std::string> usbReplyText(const UsbLink& usb) {
  if (!usb.replyStartsWith({0x00, 0x1B, 0x01})) return std::nullopt;
  return usbVersionText(usb.inBuffer, usb.bytesReturned);
}

std::optional<std::string> askUsb(UsbLink& usb) {
  usb.sendCommand(kVersionCommand);
  usb.readReports(9);
  return usbReplyText(usb);
}

std::optional<std::string> askUsbAgain(UsbLink& usb) {
  // Reports the last reply ran past the nine read are not part of this one.
  usb.library().FlushBuffers(usb.hidDevice);
  usb.sendCommand(kVersionCommand);
  usb.readReports(9);
  return usbReplyText(usb);
}

bool readOverUsb(DeviceSession& s, const WhileVersionLinkOpen& whileOpen) {
  UsbLink& usb = s.usb;
  s.status.printLine("Reading firmware version from TQ-4700 USB...");
  s.status.refresh();
  const std::optional<std::string> text = askUsb(usb);
  if (!text) {
    s.status.printLine("Read firmware version from TQ-4700 USB Error!");
  } else {
    s.replyText = *text;
  }
  s.status.refresh();
  if (text && whileOpen) whileOpen(*text, [&usb] { return askUsbAgain(usb); });
  usb.Usbclose();
  s.linkState() = link_state::kUsb;
  return text.has_value();
}

// What a serial reply says: whether it is a version reply, its text, and the
// failure number its length byte adds (index out of range when it promised
// more than arrived).
struct SerialReply {
  bool read = false;
  std::string text;
  int failure = 0;
};

bool startsAsVersionReply(std::span<const std::uint8_t> rx) {
  return rx.size() >= 3 && rx[0] == 0x1B && rx[1] == 0x01;
}

SerialReply judgeSerialReply(std::span<const std::uint8_t> rx) {
  SerialReply reply;
  if (rx.size() < kShortestSerialReply || !startsAsVersionReply(rx)) return reply;
  const std::size_t n = rx[2];
  // The length promised more than arrived: the text is what came.
  if (3 + n > rx.size()) reply.failure = kIndexOutOfRange;
  reply.text = latin1ToUtf8(rx.subspan(3, std::min(n, rx.size() - 3)));
  reply.read = true;
  return reply;
}

// Whole once the bytes its length byte names are in; a reply that does not
// start as a version reply says nothing of its length.
bool wholeSerialReply(std::span<const std::uint8_t> rx) {
  if (!startsAsVersionReply(rx)) return false;
  return rx.size() >= std::max<std::size_t>(kShortestSerialReply, 3 + rx[2]);
}

void sendVersionCommand(SerialLink& serial) {
  serial.txBytes.assign(kVersionCommand.begin(), kVersionCommand.end());
  serial.sendTxBytes();
}

std::optional<std::string> askSerialAgain(SerialLink& serial) {
  // A byte the last reply trailed is not part of this one.
  serial.port().clearInBuffer();
  serial.port().clearError();
  sendVersionCommand(serial);
  serial.Comreply([](const Bytes& arrived) { return wholeSerialReply(arrived); });
  const SerialReply reply = judgeSerialReply(serial.rxBytes);
  if (!reply.read || reply.failure != 0 || serial.port().lastError() != 0) return std::nullopt;
  return reply.text;
}

bool readOverSerial(DeviceSession& s, const WhileVersionLinkOpen& whileOpen) {
  SerialLink& serial = s.serial;
  s.status.printLine("Reading firmware version from TQ-4700 RS232...");
  s.status.refresh();
  serial.port().clearError();
  sendVersionCommand(serial);
  serial.Comread();

  int failure = serial.port().lastError();
  const SerialReply reply = judgeSerialReply(serial.rxBytes);
  if (reply.read) {
    s.replyText = reply.text;
    if (reply.failure != 0) failure = reply.failure;
  }
  if (failure != 0 || !reply.read) {
    s.status.printLine(serialErrorLine("Read firmware version from TQ-4700 RS232 Error!", failure));
  }
  s.status.refresh();
  const bool read = failure == 0 && reply.read;
  if (read && whileOpen) whileOpen(reply.text, [&serial] { return askSerialAgain(serial); });
  serial.closePort();
  return read;
}

}  // namespace

Outcome readVersion(DeviceSession& s) {
  return readVersion(s, {});
}

Outcome readVersion(DeviceSession& s, const WhileVersionLinkOpen& whileOpen) {
  bool found = false;
  bool read = false;
  s.replyText.clear();
  s.usb.Usbsearch();
  if (s.linkState() == link_state::kOk) {
    found = true;
    read = readOverUsb(s, whileOpen);
  }
  if (s.linkState() != link_state::kUsb) {
    s.serial.Comsearch();
    if (s.serial.comPort != 0) {
      found = true;
      read = readOverSerial(s, whileOpen);
    }
  }
  if (!s.replyText.empty()) {
    s.status.setTextColor(kVersionTextColor);
    s.status.emptyLine();
    s.status.printLine(s.replyText);
    s.status.emptyLine();
    s.status.setTextColor(kStatusTextColor);
    s.status.refresh();
  }
  s.linkState().clear();
  return searchedOutcome(found, read);
}

}  // namespace mv4700
