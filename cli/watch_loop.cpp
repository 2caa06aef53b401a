/*
 * Runs the command once per reader, one reader at a time, until Ctrl+C, a usage error or failed
 * output stops it. serveEachOnce drives the steps. search asks ReaderPresence whether a reader
 * answers. serve runs the command, prints one result line and asks for the reader to be taken
 * away. gone announces the wait again. The done, declined and failed counts give the summary line
 * and the exit status.
 */
#include "cli/watch_loop.h"

#include <ctime>
#include <optional>
#include <string>

#include "bench/bench_jobs.h"
#include "bench/serve_once.h"
#include "cli/exit_status.h"
#include "cli/json_lines.h"
#include "cli/output.h"
#include "cli/run_all.h"
#include "cli/signals.h"
#include "cli/stream_status_box.h"
#include "cli/terminal_dialogs.h"
#include "cli/text_format.h"
#include "link/device_session.h"
#include "link/reader_list.h"
#include "link/reader_presence.h"
#include "seams/clock.h"
#include "seams/text.h"
#include "settings/code_tables.h"

namespace mv4700::cli {

namespace {

// Seconds between looks for a reader.
constexpr double kPollSeconds = 0.3;

std::string resultWord(int status, bool declined) {
  // A done run whose outcome was declined reports "declined"; any status not listed reports
  // "failed".
  if (status == exit_status::kDone && declined) return "declined";
  switch (status) {
    case exit_status::kDone:
      return "done";
    case exit_status::kNoReader:
      return "no reader";
    case exit_status::kFileProblem:
      return "file problem";
    default:
      return "failed";
  }
}

// Where the last run found its reader; nothing when none answered.
std::optional<ListedReader> foundReader(const DeviceSession& s, int status) {
  if (status == exit_status::kNoReader) return std::nullopt;
  // Port 0 means no serial link set it, since serve clears it before each run, so the USB link
  // found the reader.
  if (s.serial.comPort == 0)
    return ListedReader{true, s.usb.foundPath, 0, {}, s.shared.newModel, {}};
  return ListedReader{
      false, s.serial.foundPath, s.serial.comPort, baudText(s.serial.baudIndex), s.shared.newModel,
      {}};
}

std::string linkText(const std::optional<ListedReader>& r) {
  if (!r) return "none";
  if (r->usb) return "USB";
  // COM3 with baud text 9600 gives "RS232 COM3 9600 baud".
  return "RS232 COM" + decimalText(r->comPort) + " " + r->baud + " baud";
}

}  // namespace

int watchLoop(RunContext& run, Runner runner) {
  // Ctrl+C is counted for the whole loop, so stop ends it between readers.
  const InterruptCatcher catcher;
  ReaderPresence presence(run.session);
  Clock& clock = run.devices.clock;
  int readers = 0;
  int done = 0;
  int declined = 0;
  bool usage = false;
  // The input is read and checked, and the question asked, once before the
  // first reader is awaited: bad input or a question that cannot be asked
  // ends at once, with nothing sent.
  if (const std::optional<int> ended = checkInputOnce(run)) return *ended;
  // After a read into numbered files, numbering goes on past the highest one: with 4 already
  // there, the first reader is 5.
  const int firstNumber = run.invocation.command == "read" && !run.invocation.file.empty()
                              ? highestNumberedFile(run.invocation.file) + 1
                              : 1;
  const auto stop = [&] { return usage || InterruptCatcher::count() != 0 || run.output.failed(); };
  // One reader at a time: whichever answers is the reader.
  const std::string kTheReader = "the reader";
  WatchSteps steps;
  steps.search = [&]() -> std::vector<std::string> {
    // One fixed name, so serveEachOnce sees the same reader until it stops answering.
    if (presence.readerAnswers()) return {kTheReader};
    return {};
  };
  steps.serve = [&](const std::string&) {
    ++readers;
    // With firstNumber 5, the third reader is 7.
    run.readerNumber = firstNumber + readers - 1;
    run.lastOutcome = Outcome::Done;
    // Clears the state of the previous reader so that foundReader and the dialogs judge this run
    // alone.
    run.session.serial.comPort = 0;
    run.dialogs.forget();
    const double start = clock.seconds();
    const int status = runner(run);
    // Ends any open status line before the result line.
    run.status.finish();
    // A usage error stops the loop with no result line and no summary.
    if (status == exit_status::kUsage) {
      usage = true;
      return;
    }
    const bool wasDeclined = status == exit_status::kDone && run.lastOutcome == Outcome::Declined;
    if (wasDeclined)
      ++declined;
    else if (status == exit_status::kDone)
      ++done;

    const double seconds = clock.seconds() - start;
    const std::optional<ListedReader> found = foundReader(run.session, status);
    if (run.output.json()) {
      run.output.objectLine(readerLineJson(run.output.takeFields(), run.invocation.command,
                                           {readers, found ? readerJson(*found) : Json::object(),
                                            resultWord(status, wasDeclined), status, seconds}));
    } else {
      run.output.line("reader " + decimalText(readers) + ": " + linkText(found) + ", " +
                      resultWord(status, wasDeclined) + ", " + fixedDecimals(seconds, 1) + " s");
    }
    // No prompt to take the reader away once the loop is stopping.
    if (!stop()) run.status.note(("mv4700: take the reader away..."));
  };
  steps.ended = [](const std::string&) { return true; };
  steps.gone = [&](const std::string&) {
    run.status.note(("mv4700: waiting for a reader (Ctrl+C ends)..."));
  };
  steps.stop = stop;
  run.status.note(("mv4700: waiting for a reader (Ctrl+C ends)..."));
  serveEachOnce(steps, clock, kPollSeconds);
  if (usage) return exit_status::kUsage;

  // Any status other than done counts as failed: 5 readers, 3 done and 1 declined leave 1 failed.
  const int failed = readers - done - declined;
  // One failure outweighs everything; no reader at all gives kNoReader.
  const int exitStatus = failed > 0     ? exit_status::kReaderFailed
                         : readers == 0 ? exit_status::kNoReader
                                        : exit_status::kDone;
  if (run.output.json()) {
    run.output.objectLine(
        tallyJson(run.invocation.command, {readers, done, declined, failed}, exitStatus));
  } else {
    run.output.line(benchSummary(readers, done, failed, declined));
  }
  return exitStatus;
}

}  // namespace mv4700::cli
