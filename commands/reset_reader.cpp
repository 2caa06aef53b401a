#include <array>
#include <cstdint>

#include "commands/commands.h"
#include "link/device_session.h"
#include "seams/dialogs.h"
#include "seams/status_box.h"

namespace mv4700 {

namespace {
constexpr std::array<std::uint8_t, 4> kResetCommand{0x1B, 0x21, 0x01, 0xFF};
}  // namespace

bool confirmReset(Dialogs& dialogs) {
  return dialogs.show(Dialogs::Icon::Exclamation, Dialogs::Buttons::OkCancel, "Reset 4700B",
                      "Confirm ? ") == Dialogs::Answer::Ok;
}

Outcome resetReader(DeviceSession& s, Dialogs& dialogs) {
  if (!confirmReset(dialogs)) return Outcome::Declined;

  bool found = false;
  bool done = false;
  s.usb.Usbsearch();
  if (s.linkState() == link_state::kOk) {
    UsbLink& usb = s.usb;
    usb.sendCommand(kResetCommand);
    usb.readReports(1);
    // A reader that never answered has not confirmed the reset.
    const bool answered = usb.bytesReturned >= 9;
    found = true;
    done = answered;
    s.status.printLine(answered ? "TQ-4700 USB Reset to default OK!" : "TQ-4700 USB Reset Error!");
    s.status.refresh();
    usb.Usbclose();
    s.linkState() = link_state::kUsb;
  }
  if (s.linkState() != link_state::kUsb) {
    s.serial.Comsearch();
    if (s.serial.comPort != 0) {
      found = true;
      done = true;  // as the status line says: the reply is not judged
      SerialLink& serial = s.serial;
      serial.txBytes.assign(kResetCommand.begin(), kResetCommand.end());
      serial.sendTxBytes();
      serial.Comwait(4, 1.0f);  // older readers may not answer: the reply is not judged
      s.status.printLine("TQ-4700 RS232 Reset to default!");
      s.status.refresh();
      serial.closePort();
    }
  }
  s.linkState().clear();
  return searchedOutcome(found, done);
}

}  // namespace mv4700
