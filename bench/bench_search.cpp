#include "bench/bench_search.h"

#include "bench/parallel_probe.h"
#include "link/device_session.h"
#include "link/serial_service.h"
#include "seams/clock.h"
#include "seams/qt_bridge.h"
#include "seams/status_box.h"

namespace mv4700 {

std::vector<BenchReader> findBenchReaders(
    HidLibrary& hid, const std::function<std::unique_ptr<SerialService>()>& makePort,
    const std::function<std::unique_ptr<Clock>()>& makeClock, const BenchSearch& search,
    QStringList* hints) {
  std::vector<ListedReader> found;
  if (search.usb) {
    const std::unique_ptr<SerialService> unused = makePort();
    const std::unique_ptr<Clock> clock = makeClock();
    SilentStatusBox quiet;
    DeviceSession session(hid, *unused, quiet, *clock);
    session.shared.serialSearch = false;
    // Bridge: the hints and chains are still QString here; goes when bench/ holds std::string.
    std::vector<std::string> usbHints;
    std::function<bool(const std::string&)> skipChain;
    if (search.skipUsbChain)
      skipChain = [&search](const std::string& chain) { return search.skipUsbChain(qt(chain)); };
    found = listReaders(session, hints ? &usbHints : nullptr, skipChain);
    for (const std::string& hint : usbHints)
      if (!hints->contains(qt(hint))) *hints << qt(hint);
  }
  if (search.serial) {
    const std::vector<ListedReader> serial =
        probeSerialSlots(makePort, makeClock, search.onlyBaudCode, hints, search.skipSlot);
    found.insert(found.end(), serial.begin(), serial.end());
  }
  std::vector<BenchReader> readers;
  for (const ListedReader& r : found) readers.push_back({r, benchReaderName(r)});
  return readers;
}

}  // namespace mv4700
