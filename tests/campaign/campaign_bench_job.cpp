/*
 * Runs one campaign step's command through the bench, in process. It builds bench devices from a
 * simulated HID library with no readers, a POSIX serial service bound to the given port, a steady
 * clock and plain threads. On a worker thread it searches serial slots only, turns the command
 * into a job after the window's input checks, and runs that job on the first reader found. The
 * calling thread polls the worker every 20 ms, asks the engine to stop once the bound passes, and
 * ends the process a minute after that. LinesReport gathers the status lines that become the run's
 * `err` text.
 */
#include "tests/campaign/campaign_bench_job.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <memory>
#include <mutex>

#include "backends/posixserial/posix_serial.h"
#include "bench/bench_devices.h"
#include "bench/bench_jobs.h"
#include "bench/bench_questions.h"
#include "bench/bench_search.h"
#include "bench/thread_launcher.h"
#include "bench/worker_thread.h"
#include "cli/exit_status.h"
#include "firmware/firmware_image.h"
#include "link/device_session.h"
#include "seams/clock.h"
#include "settings/plain_fields.h"
#include "settings/settings_file.h"
#include "sim/sim_hid.h"
#include "tests/campaign/campaign_usb_step.h"
#include "tests/support/scripted_dialogs.h"
#include "widgets/qt_bridge.h"

namespace mv4700::testing {

namespace {

// The reader's status lines, as the window's log of it would hold them.
class LinesReport final : public BenchReport {
 public:
  void started(int) override {}
  // Lines come from the worker and the engine's threads, so the mutex guards the text that the
  // caller reads after the join; each line ends with a newline.
  void statusLine(int, const std::string& line) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    lines_ += QString::fromStdString(line) + u'\n';
  }
  void progress(int, std::int64_t, std::int64_t) override {}
  void ended(int, const BenchEnd&) override {}
  QString lines() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  QString lines_;
};

// The job of `command`, its input checked as the window checks it first;
// nothing when the input is refused.
std::optional<ReaderJob> jobFor(Command command, const QString& file,
                                const std::vector<BenchReader>& readers) {
  // The checks run with scripted dialogs and a silent status box in place of the window's own.
  ScriptedDialogs ok;
  SilentStatusBox quiet;
  switch (command) {
    case Command::Write: {
      PlainFields fields;
      // A settings file that does not load refuses the job.
      if (Loadsettings(str(file), fields, quiet, ok) != Outcome::Done) return std::nullopt;
      return writeSettingsJob(fields);
    }
    case Command::Reset:
      if (confirmBenchReset(ok, readers) != Outcome::Done) return std::nullopt;
      return resetJob();
    case Command::Version:
      return readVersionJob();
    case Command::Flash: {
      const auto image = std::make_unique<FirmwareImage>();
      if (confirmBenchImage(*image, ok, readers, file.toStdString()) != Outcome::Done)
        return std::nullopt;
      return flashJob(*image);
    }
    // Other commands have no bench job, which matches hasBenchJob.
    default:
      return std::nullopt;
  }
}

}  // namespace

bool hasBenchJob(Command command) {
  return command == Command::Write || command == Command::Reset || command == Command::Version ||
         command == Command::Flash;
}

CommandRun runBenchJob(Command command, const QString& port, const QString& file, double bound,
                       const std::function<void(double seconds)>& tick) {
  SteadyClock noUsbClock;
  BenchDevices devices;
  // The factory ignores its argument and returns a library with no readers, so USB can find
  // nothing even apart from `usb = false`.
  devices.hid = [&noUsbClock](const std::string&) -> std::unique_ptr<HidLibrary> {
    return std::make_unique<SimHidLibrary>(noUsbClock);
  };
  devices.port = [port](const std::string&, int) -> std::unique_ptr<SerialService> {
    auto service = std::make_unique<PosixSerialService>();
    // The step's port becomes the only COM slot, slot 1.
    service->setOnlyPort(port.toStdString(), 1);
    return service;
  };
  devices.clock = [] { return std::make_unique<SteadyClock>(); };
  devices.threads = std::make_shared<StdThreadLauncher>();

  LinesReport report;
  BenchEngine engine(pinnedBackends(devices), report, *devices.threads);
  CommandRun run;
  Outcome outcome = Outcome::Failed;
  QString version;
  QElapsedTimer timer;
  timer.start();
  // Search, checks and job all run on the worker so that this thread stays free to watch the time.
  WorkerThread bench(*devices.threads, [&] {
    BenchSearch serialOnly;
    serialOnly.usb = false;
    const std::vector<BenchReader> readers = searchBench(devices, serialOnly);
    // An empty search or refused input ends the run with its own outcome and a line under reader
    // 0.
    if (readers.empty()) {
      report.statusLine(0, "bench: no reader answered");
      outcome = Outcome::NoReader;
      return;
    }
    const std::optional<ReaderJob> job = jobFor(command, file, readers);
    if (!job) {
      report.statusLine(0, "bench: the input was refused");
      outcome = Outcome::Refused;
      return;
    }
    // What the job counted, read from its session before it ends.
    const ReaderJob counted = [&](DeviceSession& session, TransferWatch& watch) {
      const ReaderJobResult result = (*job)(session, watch);
      if (command == Command::Version && result.outcome == Outcome::Done)
        version = QString::fromStdString(session.replyText);
      return result;
    };
    outcome = engine.run({readers.front()}, counted).front().outcome;
  });
  // With a bound of 30, for example, the stop is asked once at about 30.02 s, and at 90 s stdout
  // is flushed and _Exit leaves with kWatchdogExit, skipping destructors.
  while (!bench.finished()) {
    const double seconds = static_cast<double>(timer.elapsed()) / 1000;
    if (seconds > bound && !run.hung) {
      run.hung = true;
      engine.requestStop();
    }
    // A job that a stop does not end within a minute is a hang the
    // coordinator reports.
    if (seconds > bound + 60) {
      std::fflush(stdout);
      std::_Exit(kWatchdogExit);
    }
    if (tick) tick(seconds);
    QThread::msleep(20);
  }
  // The join orders the worker's writes to `outcome` and `version` before they are read here.
  bench.join();
  run.seconds = static_cast<double>(timer.elapsed()) / 1000;
  run.status = cli::exitStatusOf(outcome);
  run.out = version;
  run.err = report.lines();
  if (tracing())
    trace(QStringLiteral("bench %1 exit %2\n%3")
              .arg(commandName(command))
              .arg(run.status)
              .arg(run.err));
  return run;
}

}  // namespace mv4700::testing
