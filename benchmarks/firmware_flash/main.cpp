// Flash a 32767-byte image over RS232 against mv4700-sim on a pseudo-terminal:
// through the product serial backend, and through a minimal raw-termios loop
// sending the same frames, as fast as the host goes and at wire time; at wire
// time also the raw loop with a known extra cost a frame, which the figures
// must show, next to the time the wire itself needs.
//
//   benchmark_firmware_flash [image-length [rounds [wire-time]]]
#include <sched.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "backends/posixserial/posix_serial.h"
#include "benchmarks/arguments.h"
#include "benchmarks/firmware_flash/frame_times.h"
#include "benchmarks/firmware_flash/pty_alone.h"
#include "benchmarks/firmware_flash/raw_flash.h"
#include "benchmarks/firmware_flash/timing_status_box.h"
#include "firmware/firmware_image.h"
#include "firmware/fwupdate.h"
#include "link/device_session.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "sim/sample_image.h"
#include "sim/sim_hid.h"
#include "tests/support/simulated_reader.h"

using namespace mv4700;

namespace {

constexpr int kReaderBaud = 57600;
constexpr char kVersionText[] = "BENCH 1.0";

constexpr char kUsage[] =
    "usage: benchmark_firmware_flash [image-length [rounds [wire-time]]]\n"
    "Flashes an image of image-length bytes (default 32767) over RS232 to mv4700-sim on a\n"
    "pseudo-terminal at 57600 baud, through the product backend and through a raw termios\n"
    "loop: as fast as the host goes, beside the raw loop with +2 us of known cost a frame;\n"
    "then, unless wire-time is 0 (default 1), at wire time beside the wire's floor and the\n"
    "raw loop with +50 us and +200 us a frame. Each kind runs once a round (default 3\n"
    "rounds), in turn, against an emulator of its own; prints a line a round, then the\n"
    "medians, and last the bare pseudo-terminal's round trips.\n";

class ConfirmAll final : public Dialogs {
 public:
  Answer show(Icon, Buttons, const std::string&, const std::string&) override { return Answer::Ok; }
};

// As fast as the host goes, a frame is two wake-ups, this program's and the
// emulator's. Whether the scheduler runs the two on one processor or on
// both changes a frame's time threefold on this machine, and it chooses anew
// for every run; so each such run has this program on the first processor
// and its emulator on the second, the same for every kind of run. At wire
// time the wire's own time hides the difference, and nothing is pinned.
constexpr char kTaskset[] = "taskset";

QStringList emulatorArguments(bool wireTime) {
  QStringList args{"-c",     wireTime ? "0-1" : "1",      MV4700_SIM_PATH, "--model", "new",
                   "--baud", QString::number(kReaderBaud)};
  if (wireTime) args << "--wire-time";
  return args;
}

// Keeps this program on the first processor for its lifetime when `pin`.
class PinnedApart {
 public:
  explicit PinnedApart(bool pin) : pinned_(pin) {
    if (!pinned_) return;
    ::sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(0, &first);
    ::sched_setaffinity(0, sizeof first, &first);
  }
  ~PinnedApart() {
    if (pinned_) ::sched_setaffinity(0, sizeof before_, &before_);
  }
  PinnedApart(const PinnedApart&) = delete;
  PinnedApart& operator=(const PinnedApart&) = delete;

 private:
  bool pinned_;
  cpu_set_t before_{};
};

// One flash: the seconds from its first byte frame to the end frame's answer
// (-1 when it failed), and the median seconds from one frame's answer to the
// next.
struct Run {
  double seconds = -1;
  double frameSeconds = 0;
};

// One update through the product code, followed frame by frame as a front
// end follows it.
Run productFlash(const QString& imagePath, bool wireTime, int frames) {
  const PinnedApart pinned(!wireTime);
  testing::SimulatedReader sim(kTaskset, emulatorArguments(wireTime));
  if (sim.path().isEmpty()) return {};
  qputenv("MV4700_COM_PORTS", sim.path().toLocal8Bit());

  SteadyClock clock;
  SimHidLibrary noUsbReader(clock);
  PosixSerialService port;
  bench::TimingStatusBox status;
  ConfirmAll dialogs;
  DeviceSession session(noUsbReader, port, status, clock);
  FirmwareImage image;
  bench::FrameTimes times(frames);
  Fwupdate(session, image, dialogs, imagePath.toStdString(), &times);
  if (status.lines().isEmpty() || status.lines().back() != "4700-01 firmware update Finished!") {
    std::fprintf(stderr, "product flash failed:\n%s\n", qPrintable(status.lines().join('\n')));
    return {};
  }
  return {status.transferSeconds(), times.medianFrameSeconds()};
}

Run rawFlash(const QByteArray& image, bool wireTime, double extraSecondsAFrame = 0) {
  const PinnedApart pinned(!wireTime);
  testing::SimulatedReader sim(kTaskset, emulatorArguments(wireTime));
  if (sim.path().isEmpty()) return {};
  bench::FrameTimes times(static_cast<int>(image.size()));
  const double seconds =
      bench::rawFlashSeconds(sim.path(), kReaderBaud, image, extraSecondsAFrame, &times);
  return {seconds, times.medianFrameSeconds()};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The figures of one kind of run over the rounds.
struct Series {
  const char* name;
  std::vector<double> seconds;
  std::vector<double> frameSeconds;

  const Run& add(const Run& run) {
    seconds.push_back(run.seconds);
    frameSeconds.push_back(run.frameSeconds);
    return run;
  }
  double total() const { return median(seconds); }
  double frame() const { return median(frameSeconds); }
};

// A run with a known cost of its own a frame: the figures must show the cost
// within a fifth, or they could not show a slow tool either.
void printControl(const Series& control, double costSeconds, const Series& raw, int frames) {
  const auto verdict = [costSeconds](double shown) {
    return std::abs(shown - costSeconds) <= 0.2 * costSeconds ? "within 20 %" : "NOT within 20 %";
  };
  const double shown = (control.total() - raw.total()) / frames;
  const double shownMedian = control.frame() - raw.frame();
  std::printf(
      "  %-20s %.3f s: shows %+.1f us a frame for a cost of %.0f us (%s); median frame %.1f us, "
      "shows %+.1f us (%s)\n",
      control.name, control.total(), shown * 1e6, costSeconds * 1e6, verdict(shown),
      control.frame() * 1e6, shownMedian * 1e6, verdict(shownMedian));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<int> numbers = bench::numbersOrExit(
      argc, argv, kUsage,
      {{32767, sampleImageMinimumLength(kVersionText), 32767}, {3, 1, 1000}, {1, 0, 1}});
  const int kImageLength = numbers[0];
  const int kRounds = numbers[1];
  const bool kWireTime = numbers[2] != 0;
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString imagePath = dir.filePath("bench.bin");
  QProcess make;
  make.start(MV4700_SIM_PATH, {"--make-image", imagePath, "--length", QString::number(kImageLength),
                               "--version", kVersionText});
  QFile file(imagePath);
  if (!make.waitForFinished(10000) || make.exitCode() != 0 || !file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "mv4700-sim --make-image failed\n");
    return 1;
  }
  const QByteArray image = file.readAll();
  const int frames = kImageLength + 1;

  // Every kind runs once a round, in turn, each against an emulator of its
  // own, so that the rounds see the same machine; the medians are reported,
  // never the best round.
  constexpr double kHostControl = 2e-6;
  constexpr double kWireControls[] = {50e-6, 200e-6};
  Series product{"product backend", {}, {}}, raw{"raw termios", {}, {}};
  Series hostControl{"raw termios +2 us", {}, {}};
  Series paced{"product backend", {}, {}}, pacedRaw{"raw termios", {}, {}};
  Series controls[] = {{"raw termios +50 us", {}, {}}, {"raw termios +200 us", {}, {}}};
  std::vector<double> ratios, frameRatios, pacedRatios;
  for (int round = 0; round < kRounds; ++round) {
    const Run p = product.add(productFlash(imagePath, false, frames));
    const Run r = raw.add(rawFlash(image, false));
    const Run c = hostControl.add(rawFlash(image, false, kHostControl));
    ratios.push_back(p.seconds / r.seconds);
    frameRatios.push_back(p.frameSeconds / r.frameSeconds);
    std::printf(
        "round %d: as fast as the host: product %.3f s (median frame %.1f us), raw %.3f s "
        "(%.1f us), +2 us %.3f s (%.1f us)",
        round + 1, p.seconds, p.frameSeconds * 1e6, r.seconds, r.frameSeconds * 1e6, c.seconds,
        c.frameSeconds * 1e6);
    if (kWireTime) {
      paced.add(productFlash(imagePath, true, frames));
      pacedRaw.add(rawFlash(image, true));
      for (int k = 0; k < 2; ++k) controls[k].add(rawFlash(image, true, kWireControls[k]));
      pacedRatios.push_back(paced.seconds.back() / pacedRaw.seconds.back());
      std::printf("; at wire time: product %.3f s, raw %.3f s, +50 us %.3f s, +200 us %.3f s",
                  paced.seconds.back(), pacedRaw.seconds.back(), controls[0].seconds.back(),
                  controls[1].seconds.back());
    }
    std::printf("\n");
    std::fflush(stdout);
  }

  std::printf("image %d bytes, %d frames + end frame, reader at %d baud, %d rounds, medians:\n",
              kImageLength, kImageLength, kReaderBaud, kRounds);
  std::printf("as fast as the host:\n");
  for (const Series* s : {&product, &raw})
    std::printf("  %-20s %.3f s (%.1f us a frame; median frame %.1f us)\n", s->name, s->total(),
                s->total() / frames * 1e6, s->frame() * 1e6);
  std::printf(
      "  product / raw: %.3f (median of the rounds' ratios; goal at most 1.05); median frames "
      "%.3f\n",
      median(ratios), median(frameRatios));
  printControl(hostControl, kHostControl, raw, frames);

  if (kWireTime) {
    // Each frame is two bytes out and one back, ten bits each.
    const double floor = frames * 30.0 / kReaderBaud;
    std::printf("at wire time (floor %.3f s, %.1f us a frame):\n", floor, floor / frames * 1e6);
    for (const Series* s : {&paced, &pacedRaw})
      std::printf("  %-20s %.3f s, %.3f of the floor\n", s->name, s->total(), s->total() / floor);
    std::printf("  product / raw: %.3f (median of the rounds' ratios; goal at most 1.02)\n",
                median(pacedRatios));
    for (int k = 0; k < 2; ++k) printControl(controls[k], kWireControls[k], pacedRaw, frames);

    // The same number of exchanges over a bare pseudo-terminal, each after a
    // frame's idle: what the host adds that no emulator can take back.
    const double frameSeconds = 30.0 / kReaderBaud;
    const bench::PtyRoundTrips alone = bench::measurePtyAlone(frames, frameSeconds);
    std::printf(
        "pseudo-terminal alone, %d round trips after %.0f us idle: median %.1f us; %d over "
        "200 us cost %.3f s beyond it, %.3f of the floor\n",
        alone.count, frameSeconds * 1e6, alone.medianSeconds * 1e6, alone.hiccups,
        alone.hiccupSeconds, alone.hiccupSeconds / floor);
  }
  return 0;
}
