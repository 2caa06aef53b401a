// --all: one command on every reader of the bench at once, through the bench
// engine of bench/. Each reader runs the command's own runner, with its own
// session, status lines, results and answers; only the output is shared.
#include "cli/run_all.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_devices.h"
#include "bench/bench_engine.h"
#include "bench/bench_search.h"
#include "bench/bench_watch.h"
#include "cli/bench_lines.h"
#include "cli/exit_status.h"
#include "cli/json_lines.h"
#include "cli/output.h"
#include "cli/signals.h"
#include "cli/stream_status_box.h"
#include "cli/terminal_dialogs.h"
#include "commands/commands.h"
#include "firmware/first_stage.h"
#include "link/device_session.h"
#include "link/hid_library.h"
#include "link/serial_service.h"
#include "seams/clock.h"
#include "seams/text.h"
#include "settings/code_tables.h"
#include "settings/entry_code.h"
#include "settings/plain_fields.h"
#include "settings/save_target.h"
#include "settings/settings_file.h"

namespace mv4700::cli {

namespace {

// What the factory made for the reader of the calling thread: its command
// runs on these.
struct ThreadReader {
  HidLibrary* hid = nullptr;
  SerialService* serial = nullptr;
  Clock* clock = nullptr;
};
thread_local ThreadReader threadReader;

// The question of a command, as the core asks it.
struct Question {
  Dialogs::Icon icon = Dialogs::Icon::Question;
  std::string title;
  std::string text;
};

// Checks the input without asking: notices go to the front end's dialogs,
// the question is kept to be asked once for every reader.
class CheckOnlyDialogs final : public Dialogs {
 public:
  explicit CheckOnlyDialogs(Dialogs& notices) : notices_(notices) {}
  Answer show(Icon icon, Buttons buttons, const std::string& title,
              const std::string& text) override {
    if (buttons == Buttons::Ok) return notices_.show(icon, buttons, title, text);
    asked = Question{icon, title, text};
    return Answer::Ok;
  }
  std::optional<Question> asked;

 private:
  Dialogs& notices_;
};

// The input is read and checked once, before any reader is searched or
// awaited: bad input ends at once with nothing sent. `question` gets the
// question the command would ask each reader. Bridge: the file steps still
// take Qt text; the  calls go when they take std::string.
std::optional<int> checkInput(RunContext& run, std::optional<Question>& question) {
  const Invocation& inv = run.invocation;
  if (inv.command == "flash") {
    const auto image = std::make_unique<FirmwareImage>();
    CheckOnlyDialogs check(run.dialogs);
    const Outcome checked = confirmFirmwareFile(*image, check, inv.file);
    if (checked != Outcome::Done) return run.exitStatus(checked);
    question = check.asked;
  } else if (inv.command == "reset") {
    CheckOnlyDialogs check(run.dialogs);
    confirmReset(check);
    question = check.asked;
  } else if (inv.command == "read" && !inv.file.empty()) {
    const std::string first = numberedPath(inv.file, highestNumberedFile(inv.file) + 1);
    if (const Outcome writable = checkSaveTarget(first, run.dialogs); writable != Outcome::Done)
      return run.exitStatus(writable);
  } else if (inv.command == "write") {
    PlainFields fields;
    const Outcome loaded = Loadsettings(inv.file, fields, run.status, run.dialogs);
    run.status.refresh();
    if (loaded != Outcome::Done) return run.exitStatus(loaded);
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> checkInputOnce(RunContext& run) {
  std::optional<Question> question;
  if (const std::optional<int> bad = checkInput(run, question)) return bad;
  if (!question) return std::nullopt;
  if (run.dialogs.show(question->icon, Dialogs::Buttons::OkCancel, question->title,
                       question->text) != Dialogs::Answer::Ok)
    return run.exitStatus(Outcome::Declined);
  run.dialogs.answeredForAll();
  return std::nullopt;
}

int runAll(RunContext& run) {
  const Invocation& inv = run.invocation;
  Devices& devices = run.devices;
  if (!devices.bench.hid || !devices.bench.port || !devices.bench.clock) {
    run.status.note("mv4700: --all is not available here.");
    return exit_status::kUsage;
  }

  std::optional<Question> question;
  if (const std::optional<int> bad = checkInput(run, question)) return *bad;
  // Asked once, listing the readers: Ctrl+C or "no" here sends nothing.
  const auto ask = [&](const std::string& readers) {
    if (!question) return true;
    return run.dialogs.show(question->icon, Dialogs::Buttons::OkCancel, question->title,
                            question->text + "\n" + readers) == Dialogs::Answer::Ok;
  };

  BenchLines lines(run.io, run.output, inv.command);
  BenchSearch search;
  if (inv.baud) search.onlyBaudCode = entryCode(baudTable(), decimalText(*inv.baud));
  std::set<std::string> hinted;
  bool usbLeftOut = false;
  const auto find = [&](const BenchBusy* busy) {
    BenchSearch s = search;
    if (busy) {
      s.usb = !busy->usb;
      s.skipUsbChain = [chains = busy->usbChains](const std::string& chain) {
        return chains.count(chain) > 0;
      };
      s.skipSlot = [busySlots = busy->serialSlots](int slot) { return busySlots.count(slot) > 0; };
    }
    std::vector<std::string> hints;
    std::vector<BenchReader> readers = findBenchReaders(devices.hid, devices.bench, s, &hints);
    for (const std::string& hint : hints) {
      if (hinted.insert(hint).second) lines.note(hint);
    }
    if (inv.command == "test") {
      // A USB reader types as a keyboard: whose ID it typed cannot be told.
      std::erase_if(readers, [&](const BenchReader& r) {
        if (r.where.usb && !usbLeftOut) {
          usbLeftOut = true;
          lines.note(
              "mv4700: USB readers are left out of test --all (they type as keyboards); test "
              "one with --usb.");
        }
        return r.where.usb;
      });
    }
    return readers;
  };

  const int firstNumber =
      inv.command == "read" && !inv.file.empty() ? highestNumberedFile(inv.file) + 1 : 1;
  // Every reader, USB or serial, on backends of its own that reach it alone,
  // as the window's bench makes them: the readers run at once.
  const BackendsFor pinned = pinnedBackends(devices.bench);
  const BackendsFor backends = [&](const ListedReader& r) {
    ReaderBackends b = pinned(r);
    threadReader = ThreadReader{b.hid.get(), b.serial.get(), b.clock.get()};
    lines.name(BenchLines::current(), benchReaderName(r), readerJson(r));
    return b;
  };
  const ReaderJob job = [&](DeviceSession& session, TransferWatch&) -> ReaderJobResult {
    const int index = BenchLines::current();
    const ThreadReader& reader = threadReader;
    Io io = run.io;
    io.errIsTerminal = lines.bars();  // the bar goes to the reader's own row
    Devices own{*reader.hid, *reader.serial, *reader.clock};
    StreamStatusBox status(
        [&](const std::string& line) { lines.statusLine(index, line); },
        [&](std::int64_t done, std::int64_t total) { lines.progress(index, done, total); });
    TerminalDialogs dialogs(io, true, status);
    dialogs.answeredForAll();
    Output output([&](const std::string& line) { lines.result(index, line); }, run.output.json());
    RunContext context{inv, own, io, session, status, dialogs, output};
    context.readerNumber = firstNumber + index;
    const int exitStatus = inv.runner(context);
    status.finish();
    lines.fields(index, output.takeFields());
    return {exitStatus == exit_status::kDone ? Outcome::Done : Outcome::Failed, exitStatus};
  };

  BenchEngine engine(backends, lines, *devices.bench.threads);
  std::vector<BenchEnd> ends;
  if (!inv.watch) {
    const std::vector<BenchReader> readers = find(nullptr);
    if (readers.empty()) {
      lines.note("mv4700: no reader answered.");
      return exit_status::kNoReader;
    }
    std::string names;
    for (std::size_t k = 0; k < readers.size(); ++k) {
      lines.name(static_cast<int>(k), readers[k].name, readerJson(readers[k].where));
      names += (k == 0 ? "" : ", ") + readers[k].name;
    }
    if (!ask("On " + decimalText(static_cast<long long>(readers.size())) + " readers: " + names +
             "."))
      return run.exitStatus(Outcome::Declined);
    ends = engine.run(readers, job);
  } else {
    if (!ask("On every reader that answers, until Ctrl+C."))
      return run.exitStatus(Outcome::Declined);
    const InterruptCatcher catcher;
    lines.note("mv4700: waiting for readers (Ctrl+C ends)...");
    BenchWatch watch(
        engine, [&](const BenchBusy& busy) { return find(&busy); }, devices.clock);
    ends = watch.watch(job, [&] { return InterruptCatcher::count() > 0 || run.output.failed(); });
  }
  return lines.tally(ends);
}

}  // namespace mv4700::cli
