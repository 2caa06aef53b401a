#include <string>
#include <vector>

#include "bench/bench_reader.h"
#include "bench/bench_search.h"
#include "cli/exit_status.h"
#include "cli/json_lines.h"
#include "cli/output.h"
#include "cli/run_context.h"
#include "cli/stream_status_box.h"
#include "link/device_session.h"
#include "link/reader_list.h"
#include "seams/text.h"

namespace mv4700::cli {

namespace {

Json listedJson(const ListedReader& r) {
  Json object = readerJson(r);
  object["model"] = readerModelName(r);
  return object;
}

std::string comName(int port) {
  return "COM" + decimalText(port);
}

// An emulated reader serves a pseudo-terminal, which the search leaves out.
std::string pseudoTerminalHint(const std::vector<std::string>& terminals) {
  if (terminals.empty()) return {};
  constexpr std::size_t kNamed = 4;
  std::string named;
  for (std::size_t k = 0; k < terminals.size() && k < kNamed; ++k)
    named += (k == 0 ? "" : ", ") + terminals[k];
  if (terminals.size() > kNamed) named += ", ...";
  return "mv4700: pseudo-terminals (" + named +
         ") are not searched by default; name one with --serial PATH or MV4700_COM_PORTS=PATH.";
}

// Every reader the options let the search reach. Where the front end can
// make a port for each slot, the COM slots are probed at once, as the bench
// probes them: sixteen silent slots cost about one slot's probe. A named
// port is one slot, probed on the session with the lines that say why it
// could not be opened.
std::vector<ListedReader> listedReaders(RunContext& run, std::vector<std::string>& hints) {
  DeviceSession& session = run.session;
  const Devices& devices = run.devices;
  if (!session.serial.namedPort.empty() || !devices.bench.port || !devices.bench.clock) {
    return listReaders(session, &hints);
  }
  BenchSearch search;
  search.usb = session.shared.usbSearch;
  search.serial = session.shared.serialSearch;
  search.onlyBaudCode = session.serial.fixedBaudCode;
  std::vector<ListedReader> readers;
  for (const BenchReader& r : findBenchReaders(devices.hid, devices.bench, search, &hints))
    readers.push_back(r.where);
  return readers;
}

}  // namespace

int runList(RunContext& run) {
  std::vector<std::string> hints;
  const std::vector<ListedReader> readers = listedReaders(run, hints);
  for (const std::string& hint : hints) run.status.printLine(hint);
  Json json = Json::array();
  for (const ListedReader& r : readers) {
    run.output.line(r.usb ? "USB    " + r.path + "  " + readerModelName(r)
                          : "RS232  " + comName(r.comPort) + "  " + r.path + "  " + r.baud +
                                " baud  " + readerModelName(r));
    json.push_back(listedJson(r));
  }
  run.output.fields()["readers"] = json;
  if (!readers.empty()) return exit_status::kDone;
  run.status.note("mv4700: no reader answered.");
  if (run.session.shared.serialSearch && run.invocation.serialPath.empty()) {
    const std::string hint = pseudoTerminalHint(run.devices.unsearchedTerminals());
    if (!hint.empty()) run.status.note(hint);
  }
  return exit_status::kNoReader;
}

}  // namespace mv4700::cli
