#include "link/reader_list.h"

#include "link/device_session.h"
#include "link/permission_hint.h"
#include "settings/code_tables.h"

namespace mv4700 {

namespace {

void noteHint(QStringList* hints, const QString& hint) {
  if (hints && !hint.isEmpty() && !hints->contains(hint)) *hints << hint;
}

void listUsb(DeviceSession& s, std::vector<ListedReader>& found, QStringList* hints,
             const std::function<bool(const QString&)>& leaveAlone) {
  const std::uint32_t count = s.usb.readerCount();
  for (std::uint32_t index = 0; index < count; ++index) {
    const QString chain = s.usb.library().locationAt(index);
    if (leaveAlone && !chain.isEmpty() && leaveAlone(chain)) continue;
    if (!s.usb.identifyAt(index)) {
      const QString denied = s.usb.lastOpenDenied();
      if (!denied.isEmpty()) noteHint(hints, hidPermissionHint(denied));
      continue;
    }
    found.push_back({true, s.usb.devicePath(), 0, {}, true, chain});
    s.usb.Usbclose();
  }
}

void listSerial(DeviceSession& s, std::vector<ListedReader>& found, QStringList* hints) {
  SerialLink& serial = s.serial;
  // A named port is slot 1, and the only one.
  const bool named = !serial.namedPort.isEmpty();
  for (int port = 1; port <= (named ? 1 : kComSlots); ++port) {
    const SerialLink::SlotProbe answer = serial.probeSlot(port);
    if (named) noteHint(hints, serial.unopenedLine(answer.failure));
    if (!answer.denied.isEmpty()) noteHint(hints, serialPermissionHint(answer.denied));
    if (!answer.baudCode) continue;
    found.push_back(
        {false, serial.port().openPath(), port, baudTable()[*answer.baudCode], s.newModel(), {}});
    serial.closePort();
  }
}

}  // namespace

std::vector<ListedReader> listReaders(DeviceSession& s, QStringList* hints,
                                      const std::function<bool(const QString&)>& leaveAlone) {
  std::vector<ListedReader> found;
  if (s.shared.usbSearch) listUsb(s, found, hints, leaveAlone);
  if (s.shared.serialSearch) listSerial(s, found, hints);
  return found;
}

}  // namespace mv4700
