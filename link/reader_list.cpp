/*
 * Lists every reader that answers identify: USB devices by index first, then serial slots through
 * probeSlot. Each reader is closed right after it is recorded, so the next probe starts from a
 * closed device, and permission hints are gathered along the way.
 */
#include "link/reader_list.h"

#include <algorithm>

#include "link/device_session.h"
#include "link/permission_hint.h"

namespace mv4700 {

namespace {

// With a null hints pointer no hints are kept. A text already present is skipped, so the same
// refusal met on several devices or ports appears once.
void noteHint(std::vector<std::string>* hints, const std::string& hint) {
  if (hints && !hint.empty() && std::find(hints->begin(), hints->end(), hint) == hints->end())
    hints->push_back(hint);
}

void listUsb(DeviceSession& s, std::vector<ListedReader>& found, std::vector<std::string>* hints,
             const std::function<bool(const std::string&)>& leaveAlone) {
  const std::uint32_t count = s.usb.readerCount();
  for (std::uint32_t index = 0; index < count; ++index) {
    const std::string chain = s.usb.library().locationAt(index);
    // A device is skipped before any open only when its chain is known and leaveAlone claims it. A
    // device with an empty chain is always probed.
    if (leaveAlone && !chain.empty() && leaveAlone(chain)) continue;
    if (!s.usb.identifyAt(index)) {
      const std::string denied = s.usb.lastOpenDenied();
      if (!denied.empty()) noteHint(hints, hidPermissionHint(denied));
      continue;
    }
    found.push_back({true, s.usb.devicePath(), 0, {}, true, chain});
    s.usb.Usbclose();
  }
}

void listSerial(DeviceSession& s, std::vector<ListedReader>& found,
                std::vector<std::string>* hints) {
  SerialLink& serial = s.serial;
  // A named port is slot 1, and the only one.
  const bool named = !serial.namedPort.empty();
  // Without a named port, slots 1 to kComSlots are each probed. A named port is probed only as
  // slot 1.
  for (int port = 1; port <= (named ? 1 : kComSlots); ++port) {
    const SerialLink::SlotProbe answer = serial.probeSlot(port);
    // unopenedLine returns empty text for failures other than not found and permission, and
    // noteHint drops empty text.
    if (named) noteHint(hints, serial.unopenedLine(answer.failure));
    if (!answer.denied.empty()) noteHint(hints, serialPermissionHint(answer.denied));
    if (!answer.baudCode) continue;
    // newModel reads the shared flag that identifyOn has just set for this slot.
    found.push_back(
        {false, serial.port().openPath(), port, baudText(*answer.baudCode), s.newModel(), {}});
    serial.closePort();
  }
}

}  // namespace

std::vector<ListedReader> listReaders(DeviceSession& s, std::vector<std::string>* hints,
                                      const std::function<bool(const std::string&)>& leaveAlone) {
  std::vector<ListedReader> found;
  if (s.shared.usbSearch) listUsb(s, found, hints, leaveAlone);
  if (s.shared.serialSearch) listSerial(s, found, hints);
  return found;
}

}  // namespace mv4700
