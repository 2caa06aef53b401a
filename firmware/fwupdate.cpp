/*
 * Runs the firmware update and the rescue: each first checks and confirms the chosen file and goes
 * on to flash only when that check ends in Done. The update searches USB and falls back to the
 * serial transfer, while the rescue picks USB or serial by the shared search setting. Both clear
 * linkState at the end and set flashedUsbLocation afresh for the verify.
 */
#include "firmware/fwupdate.h"

#include "firmware/first_stage.h"
#include "firmware/serial_transfer.h"
#include "firmware/usb_transfer.h"
#include "link/device_session.h"
#include "seams/qt_bridge.h"

namespace mv4700 {

namespace {

// Bridge: the file check still holds the link state as QString; goes when
// firmware/ holds std::string.
Outcome confirmFile(FirmwareImage& image, Dialogs& dialogs, DeviceSession& session,
                    const QString& filePath, bool rescue) {
  QString linkState = qt(session.linkState());
  const Outcome checked = confirmFirmwareFile(image, dialogs, linkState, filePath, rescue);
  session.linkState() = str(linkState);
  return checked;
}

}  // namespace

Outcome Fwupdate(DeviceSession& session, FirmwareImage& image, Dialogs& dialogs,
                 const QString& filePath, TransferWatch* watch) {
  if (const Outcome checked = confirmFile(image, dialogs, session, filePath, /*rescue=*/false);
      checked != Outcome::Done)
    return checked;
  return flashCheckedImage(session, image, watch);
}

Outcome flashCheckedImage(DeviceSession& session, FirmwareImage& image, TransferWatch* watch) {
  Outcome outcome = Outcome::NoReader;
  // Cleared first so that a serial flash leaves no USB place behind for the verify to pin to.
  session.flashedUsbLocation.clear();
  session.usb.Usbsearch();
  if (session.linkState() == link_state::kOk) outcome = usbFirmwareTransfer(session, image, watch);
  // A USB transfer's close sets linkState to kUsb, so the serial transfer runs only when the
  // search found no USB reader. A failed USB flash is not retried over serial.
  if (session.linkState() != link_state::kUsb)
    outcome = serialFirmwareTransfer(session, image, watch);
  session.linkState().clear();
  return outcome;
}

Outcome Fwrescue(DeviceSession& session, FirmwareImage& image, Dialogs& dialogs,
                 const QString& filePath, TransferWatch* watch) {
  if (const Outcome checked = confirmFile(image, dialogs, session, filePath, /*rescue=*/true);
      checked != Outcome::Done)
    return checked;
  session.flashedUsbLocation.clear();
  // A front end that named a serial port has turned the USB search off.
  const Outcome outcome = session.shared.usbSearch ? usbFirmwareRescue(session, image, watch)
                                                   : serialFirmwareRescue(session, image, watch);
  session.linkState().clear();
  return outcome;
}

}  // namespace mv4700
