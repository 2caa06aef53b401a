#include <QJsonArray>
#include <QJsonObject>

#include "bench/bench_search.h"
#include "cli/exit_status.h"
#include "cli/json_lines.h"
#include "cli/output.h"
#include "cli/run_context.h"
#include "cli/stream_status_box.h"
#include "link/device_session.h"
#include "link/reader_list.h"
#include "seams/qt_bridge.h"

namespace mv4700::cli {

namespace {

QString modelName(const ListedReader& r) {
  return r.newModel ? QStringLiteral("4700-01") : QStringLiteral("4700");
}

QJsonObject listedJson(const ListedReader& r) {
  QJsonObject object = readerJson(r);
  object[QStringLiteral("model")] = modelName(r);
  return object;
}

QString comName(int port) {
  return QStringLiteral("COM%1").arg(port);
}

// An emulated reader serves a pseudo-terminal, which the search leaves out.
QString pseudoTerminalHint(QStringList terminals) {
  if (terminals.isEmpty()) return {};
  constexpr qsizetype kNamed = 4;
  const bool more = terminals.size() > kNamed;
  terminals = terminals.mid(0, kNamed);
  if (more) terminals << QStringLiteral("...");
  return QStringLiteral(
             "mv4700: pseudo-terminals (%1) are not searched by default; name one with "
             "--serial PATH or MV4700_COM_PORTS=PATH.")
      .arg(terminals.join(QStringLiteral(", ")));
}

// Every reader the options let the search reach. Where the front end can
// make a port for each slot, the COM slots are probed at once, as the bench
// probes them: sixteen silent slots cost about one slot's probe. A named
// port is one slot, probed on the session with the lines that say why it
// could not be opened.
std::vector<ListedReader> listedReaders(RunContext& run, QStringList& hints) {
  DeviceSession& session = run.session;
  const Devices& devices = run.devices;
  if (!session.serial.namedPort.empty() || !devices.bench.port || !devices.bench.clock) {
    // Bridge: the hints are still QString here; goes when cli/ holds std::string.
    std::vector<std::string> found;
    std::vector<ListedReader> readers = listReaders(session, &found);
    for (const std::string& hint : found) hints << qt(hint);
    return readers;
  }
  BenchSearch search;
  search.usb = session.shared.usbSearch;
  search.serial = session.shared.serialSearch;
  search.onlyBaudCode = session.serial.fixedBaudCode;
  std::vector<ListedReader> readers;
  std::vector<std::string> refused;
  for (const BenchReader& r : findBenchReaders(devices.hid, devices.bench, search, &refused))
    readers.push_back(r.where);
  for (const std::string& hint : refused) hints << QString::fromStdString(hint);
  return readers;
}

}  // namespace

int runList(RunContext& run) {
  QStringList hints;
  const std::vector<ListedReader> readers = listedReaders(run, hints);
  for (const QString& hint : hints) run.status.printLine(hint);
  QJsonArray json;
  for (const ListedReader& r : readers) {
    run.output.line(r.usb ? QStringLiteral("USB    %1  %2").arg(qt(r.path), modelName(r))
                          : QStringLiteral("RS232  %1  %2  %3 baud  %4")
                                .arg(comName(r.comPort), qt(r.path), qt(r.baud), modelName(r)));
    json.append(listedJson(r));
  }
  run.output.fields()[QStringLiteral("readers")] = json;
  if (!readers.empty()) return exit_status::kDone;
  run.status.note(QStringLiteral("mv4700: no reader answered."));
  if (run.session.shared.serialSearch && run.invocation.serialPath.isEmpty()) {
    const QString hint = pseudoTerminalHint(run.devices.unsearchedTerminals());
    if (!hint.isEmpty()) run.status.note(hint);
  }
  return exit_status::kNoReader;
}

}  // namespace mv4700::cli
