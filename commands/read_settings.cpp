#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "commands/commands.h"
#include "commands/serial_error_line.h"
#include "link/device_session.h"
#include "seams/status_box.h"
#include "seams/text.h"
#include "settings/settings_image.h"

namespace mv4700 {
namespace {

// The request is the image's header alone; the reply starts with it.
const Bytes kReadRequest = settingsImageHeader(kReadSettingsCommand);
// The 36-byte image ends in the fifth report, at byte 40 of inBuffer.
constexpr std::uint32_t kUsbImageBytes = 4 * kReportLength + 1 + 4;

// On USB the reply's first report carries id 0 in front of the header.
Bytes usbReadReply() {
  Bytes reply{0x00};
  reply.insert(reply.end(), kReadRequest.begin(), kReadRequest.end());
  return reply;
}

// The five reports without their ids: the 36-byte image and four ignored
// bytes, one Latin-1 character each.
std::string usbReplyText(const UsbLink& usb) {
  Bytes text;
  for (std::size_t i = 0; i < 45; ++i) {
    if (i % kReportLength != 0) text.push_back(usb.inBuffer[i]);
  }
  return latin1ToUtf8(text);
}

bool startsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> head) {
  return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

bool readOverUsb(DeviceSession& s, SettingsFields& fields) {
  UsbLink& usb = s.usb;
  usb.sendCommand(kReadRequest);
  usb.readReports(5);
  // A reply cut short would fill the fields with the zeros of the missing report.
  const bool read = usb.bytesReturned >= kUsbImageBytes && usb.replyStartsWith(usbReadReply());
  if (!read) {
    s.status.printLine("Read 4700-01 USB value Error!");
  } else {
    const std::string reply = usbReplyText(usb);
    s.replyText = reply;
    Unpacksettings(utf8ToLatin1(reply), s.newModel(), fields);
    s.status.printLine("Read 4700-01 USB value OK!");
  }
  s.status.refresh();
  usb.Usbclose();
  s.linkState() = link_state::kUsb;
  return read;
}

bool readOverSerial(DeviceSession& s, SettingsFields& fields) {
  SerialLink& serial = s.serial;
  serial.txBytes = kReadRequest;
  serial.port().clearError();
  serial.sendTxBytes();
  serial.Comwait(36, 1.0f);
  const Bytes& rx = serial.rxBytes;
  if (serial.rxDone == 1 && startsWith(rx, kReadRequest)) {
    s.status.printLine(s.newModel() ? "Read 4700-01 RS232 value OK!"
                                    : "Read TQ-4700 RS232 value OK!");
    const std::size_t imageBytes = std::min<std::size_t>(rx.size(), kSettingsImageSize);
    const std::span<const std::uint8_t> image = std::span(rx).first(imageBytes);
    s.replyText = latin1ToUtf8(image);
    Unpacksettings(image, s.newModel(), fields);
    serial.rxDone = 8;
  }
  const int failure = serial.port().lastError();
  const bool read = failure == 0 && serial.rxDone == 8;
  if (!read) s.status.printLine(serialErrorLine("Read RS232 value Error!", failure));
  s.status.refresh();
  serial.closePort();
  return read;
}

}  // namespace

Outcome readSettings(DeviceSession& s, SettingsFields& fields) {
  bool found = false;
  bool read = false;
  s.usb.Usbsearch();
  if (s.linkState() == link_state::kOk) {
    found = true;
    read = readOverUsb(s, fields);
  }
  if (s.linkState() != link_state::kUsb) {
    s.serial.Comsearch();
    if (s.serial.comPort != 0) {
      found = true;
      read = readOverSerial(s, fields);
    }
  }
  s.linkState().clear();
  return searchedOutcome(found, read);
}

}  // namespace mv4700
