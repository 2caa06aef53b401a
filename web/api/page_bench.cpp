// The "All readers" table's calls. Asyncify gives a module one suspended
// stack, so the page serves each granted reader in a module instance of its
// own, pinned to that device: the bench engine runs there with a launcher
// that runs a reader's work on the module's one stack, and the browser's
// event loop interleaves the modules' waits. The questions asked once for the
// whole bench, the table's state texts and its summary come from the page's
// main module, which is idle meanwhile.
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "bench/bench_devices.h"
#include "bench/bench_jobs.h"
#include "bench/bench_questions.h"
#include "bench/bench_reader.h"
#include "bench/bench_search.h"
#include "bench/bench_state.h"
#include "firmware/first_stage.h"
#include "link/forwarding_links.h"
#include "web/api/browser_clock.h"
#include "web/api/page_events.h"
#include "web/api/page_fields.h"
#include "web/api/page_tool.h"

namespace mv4700::web {
namespace {

// Runs each "thread" at once on the caller's stack: in a module there is no
// other, and the readers of other modules run while this one waits.
class InlineLauncher final : public ThreadLauncher {
 public:
  std::unique_ptr<LaunchedThread> launch(std::function<void()> work) const override {
    work();
    return std::make_unique<Ended>();
  }

 private:
  struct Ended final : LaunchedThread {
    void join() override {}
  };
};

// The module's one port, with its own wait for whole replies. Its path stays
// unknown: in the page a port is its COM slot, which the reader's name says.
class SharedSerial final : public ForwardingSerial {
 public:
  explicit SharedSerial(SerialService& inner) : ForwardingSerial(inner), inner_(inner) {}
  bool takeExactly(int n, Bytes& bytes, double waitSeconds) override {
    return inner_.takeExactly(n, bytes, waitSeconds);
  }

 private:
  SerialService& inner_;
};

// Every reader the bench makes backends for is this module's one device.
BenchDevices moduleDevices(PageBackends& backends) {
  BenchDevices devices;
  devices.hid = [&backends](const std::string&) {
    return std::make_unique<ForwardingHid>(backends.hid());
  };
  devices.port = [&backends](const std::string&, int) {
    return std::make_unique<SharedSerial>(backends.serial());
  };
  devices.clock = [] { return std::make_unique<BrowserClock>(); };
  devices.threads = std::make_shared<InlineLauncher>();
  return devices;
}

// The reader's lines and its end as events of the bench kinds; its state
// text from the bench's own rule.
class PageBenchReport final : public BenchReport {
 public:
  void started(int) override {
    lines_.clear();
    emitEvent("bench-state", benchStateText(BenchState::Running));
  }
  void statusLine(int, const std::string& line) override {
    lines_.push_back(line);
    emitEvent("bench-line", line);
  }
  void progress(int, std::int64_t done, std::int64_t total) override {
    if (parts_.next(done, total))
      emitEvent("bench-progress", {}, static_cast<double>(done), static_cast<double>(total));
  }
  void ended(int, const BenchEnd& end) override {
    const bool done = end.outcome == Outcome::Done;
    emitEvent("bench-state",
              benchStateText(done ? BenchState::Done : BenchState::Failed, lastStatusLine(lines_)),
              done ? 1 : 0);
  }

 private:
  std::vector<std::string> lines_;
  ProgressParts parts_;
};

// A bench transfer stops when the engine or the page asks.
class StoppableJob {
 public:
  static ReaderJob around(ReaderJob job) {
    return [job = std::move(job)](DeviceSession& session, TransferWatch& watch) {
      Watch both(watch);
      return job(session, both);
    };
  }

 private:
  class Watch final : public TransferWatch {
   public:
    explicit Watch(TransferWatch& inner) : inner_(inner) {}
    void progress(std::int64_t sent, std::int64_t total) override { inner_.progress(sent, total); }
    bool stopRequested() override { return inner_.stopRequested() || pageStopRequested(); }

   private:
    TransferWatch& inner_;
  };
};

// The answer given once for the whole bench by the page's main module.
class AlreadyAnswered final : public Dialogs {
 public:
  Answer show(Icon, Buttons, const std::string&, const std::string&) override { return Answer::Ok; }
};

// The reader this module found; none until mv_bench_find found one.
std::vector<BenchReader>& found() {
  static std::vector<BenchReader> readers;
  return readers;
}

std::vector<BenchReader> namedReaders(const char* namesJson) {
  std::vector<BenchReader> readers;
  const nlohmann::json names = nlohmann::json::parse(namesJson, nullptr, false);
  if (names.is_array())
    for (const auto& name : names)
      if (name.is_string()) readers.push_back({{}, name.get<std::string>()});
  return readers;
}

enum BenchCommand { kWrite = 0, kVersion = 1, kReset = 2, kFlash = 3 };

}  // namespace
}  // namespace mv4700::web

using namespace mv4700;
using namespace mv4700::web;

extern "C" {

// Looks for the reader on this module's device: the USB reader (`usb` 1) or
// the one on COM `slot`. JSON: [] or one reader's row (name, link, port,
// model, version, state).
EMSCRIPTEN_KEEPALIVE const char* mv_bench_find(int usb, int slot) {
  const BenchDevices devices = moduleDevices(*tool()->backends);
  BenchSearch search;
  search.usb = usb != 0;
  search.serial = usb == 0;
  search.skipSlot = [slot](int s) { return s != slot; };
  found() = searchBench(devices, search);
  nlohmann::json rows = nlohmann::json::array();
  for (const BenchReader& r : found()) {
    rows.push_back({{"name", r.name},
                    {"link", r.where.usb ? "USB" : "RS232"},
                    {"port", benchReaderPort(r.where)},
                    {"model", readerModelName(r.where)},
                    {"version", benchReaderVersion(r, pinnedBackends(devices))},
                    {"state", benchStateText(BenchState::Waiting)}});
  }
  return handOut(rows.dump());
}

// Runs `command` on this module's reader through the bench engine: the
// settings of `fieldsJson` (mv_fields of the main module) for a write, the
// image at `path` in this module's files for a flash. Its lines, progress and
// state come as bench events; 1 when the reader is done.
EMSCRIPTEN_KEEPALIVE int mv_bench_run(int command, const char* fieldsJson, const char* path) {
  if (found().empty()) return 0;
  const BenchDevices devices = moduleDevices(*tool()->backends);
  ReaderJob job;
  if (command == kWrite) {
    PlainFields fields;
    copyFields(fields, fieldsJson);
    job = writeSettingsJob(fields);
  } else if (command == kVersion) {
    job = readVersionJob();
  } else if (command == kReset) {
    job = resetJob();
  } else {
    // The main module checked the image and asked; this is the same file.
    const auto image = std::make_unique<FirmwareImage>();
    AlreadyAnswered answered;
    if (confirmFirmwareFile(*image, answered, path) != Outcome::Done) return 0;
    job = flashJob(*image);
  }
  PageBenchReport report;
  BenchEngine engine(pinnedBackends(devices), report, *devices.threads);
  const std::vector<BenchEnd> ends = engine.run(found(), StoppableJob::around(job));
  emitEvent("bench-end", {}, static_cast<int>(ends.at(0).outcome), ends.at(0).seconds);
  return ends.at(0).outcome == Outcome::Done ? 1 : 0;
}

// In the main module: the question a command asks once, naming the readers
// (`namesJson`, their names); the flash's image at `path` is loaded and
// checked first. 1 when the command may run.
EMSCRIPTEN_KEEPALIVE int mv_bench_confirm(int command, const char* namesJson, const char* path) {
  const std::vector<BenchReader> readers = namedReaders(namesJson);
  if (command == kReset) return confirmBenchReset(tool()->dialogs, readers) == Outcome::Done;
  if (command == kFlash) {
    const auto image = std::make_unique<FirmwareImage>();
    return confirmBenchImage(*image, tool()->dialogs, readers, path) == Outcome::Done;
  }
  return 1;
}

// In the main module: 1 when the operator agrees to stop the transfers.
EMSCRIPTEN_KEEPALIVE int mv_bench_confirm_stop() {
  return confirmStopTransfers(tool()->dialogs) ? 1 : 0;
}

// In the main module: the table's summary for `readers` readers and the ends
// so far (`endsJson`: [[outcome, seconds], ...] as the bench-end events gave
// them).
EMSCRIPTEN_KEEPALIVE const char* mv_bench_summary(int readers, const char* endsJson) {
  BenchTally tally{readers};
  const nlohmann::json ends = nlohmann::json::parse(endsJson, nullptr, false);
  if (ends.is_array())
    for (const auto& end : ends)
      if (end.is_array() && end.size() == 2 && end[0].is_number() && end[1].is_number())
        tally.add({static_cast<Outcome>(end[0].get<int>()), 0, end[1].get<double>()});
  return handOut(benchTableSummary(tally));
}

}  // extern "C"
