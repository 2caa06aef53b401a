/*
 * Finds the bench's readers: the USB ones by a listing over the given HID library, then the serial
 * ones by parallel probes of the COM slots, appended after them, each named for the bench's lines.
 */
#include "bench/bench_search.h"

#include "bench/parallel_probe.h"
#include "link/device_session.h"
#include "link/hid_library.h"
#include "link/serial_service.h"
#include "seams/clock.h"
#include "seams/status_box.h"

namespace mv4700 {

namespace {

std::vector<ListedReader> listUsbReaders(HidLibrary& hid, const BenchDevices& devices,
                                         const BenchSearch& search,
                                         std::vector<std::string>* hints) {
  // The session needs a serial port even with serial search off; this one is unpinned (empty path,
  // slot 0) and only fills that place.
  const std::unique_ptr<SerialService> unused = devices.port({}, 0);
  const std::unique_ptr<Clock> clock = devices.clock();
  SilentStatusBox quiet;
  DeviceSession session(hid, *unused, quiet, *clock);
  session.shared.serialSearch = false;
  std::vector<std::string> refused;
  std::vector<ListedReader> found =
      listReaders(session, hints ? &refused : nullptr, search.skipUsbChain);
  for (const std::string& hint : refused) noteHintOnce(hints, hint);
  return found;
}

}  // namespace

std::vector<BenchReader> findBenchReaders(HidLibrary& hid, const BenchDevices& devices,
                                          const BenchSearch& search,
                                          std::vector<std::string>* hints) {
  std::vector<ListedReader> found;
  if (search.usb) found = listUsbReaders(hid, devices, search, hints);
  if (search.serial) {
    const std::vector<ListedReader> serial =
        probeSerialSlots(devices, search.onlyBaudCode, hints, search.skipSlot);
    found.insert(found.end(), serial.begin(), serial.end());
  }
  std::vector<BenchReader> readers;
  for (const ListedReader& r : found) readers.push_back({r, benchReaderName(r)});
  return readers;
}

std::vector<BenchReader> searchBench(const BenchDevices& devices, const BenchSearch& search) {
  // This HID library lives for the search alone and is released when it returns.
  const std::unique_ptr<HidLibrary> hid = devices.hid({});
  return findBenchReaders(*hid, devices, search);
}

}  // namespace mv4700
