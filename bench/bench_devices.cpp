/*
 * Builds backends that reach one reader and reads that reader's version over them, with a silent
 * status box so nothing is printed.
 */
#include "bench/bench_devices.h"

#include "commands/confirmed_version.h"
#include "link/device_session.h"
#include "link/hid_library.h"
#include "link/serial_service.h"
#include "seams/clock.h"
#include "seams/status_box.h"
#include "seams/text.h"

namespace mv4700 {

BackendsFor pinnedBackends(const BenchDevices& devices) {
  return [devices](const ListedReader& reader) {
    ReaderBackends b;
    b.clock = devices.clock();
    // A USB reader's path pins the HID library and the port factory gets an empty path; an RS232
    // reader's path pins COM `comPort` instead and the HID factory gets the empty one.
    b.hid = devices.hid(reader.usb ? reader.path : std::string());
    b.serial = devices.port(reader.usb ? std::string() : reader.path, reader.comPort);
    return b;
  };
}

std::string benchReaderVersion(const BenchReader& reader, const BackendsFor& backends) {
  const ReaderBackends b = backends(reader.where);
  SilentStatusBox quiet;
  DeviceSession session(*b.hid, *b.serial, quiet, *b.clock);
  pinToReader(session, reader.where);
  if (readConfirmedVersion(session) != Outcome::Done) return {};
  return trimmed(session.replyText);
}

}  // namespace mv4700
