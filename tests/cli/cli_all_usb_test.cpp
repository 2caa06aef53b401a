// mv4700 --all in process over emulated USB readers: each reader on a HID
// library object of its own, pinned to its port chain, all served at once.
// Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <thread>

#include "cli/cli.h"
#include "seams/clock.h"
#include "sim/sim_hid.h"
#include "sim/sim_serial.h"
#include "tests/cli/in_process_run.h"
#include "tests/support/bench_helpers.h"
#include "tests/support/usb_bench.h"
#include "widgets/qt_bridge.h"

namespace mv4700::testing {
namespace {

constexpr int kReaders = 3;

// Three readers on ports 1-1..1-3 that come back from every restart on a new
// node, at the end of the enumeration, as hardware does.
struct UsbBench {
  explicit UsbBench(const std::vector<double>& bootSeconds) {
    for (std::size_t k = 0; k < bootSeconds.size(); ++k) {
      hid.addReader({.newNodeOnRestart = true, .interruptInterval = 0.001})
          .setRebootSeconds(bootSeconds[k]);
    }
    devices.bench = emulatedUsbBench(hid, clock);
  }
  SteadyClock clock;
  SimHidLibrary hid{clock};
  SimSerialService serial{clock};
  cli::Devices devices{hid, serial, clock};
};

// The index of the first (or the last) line holding `text`; -1: none.
qsizetype lineWith(const QStringList& lines, const QString& text, bool last) {
  qsizetype found = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!lines[i].contains(text)) continue;
    found = i;
    if (!last) break;
  }
  return found;
}

// The loaders come back in the opposite order of the erases: the last
// reader's loader is on the bus while the first two still wait for theirs,
// and each reader takes its own loader only. Every reader holds the image;
// the three transfers ran at once (every erase before any end).
TEST(CliAllUsb, FlashesEveryReaderAtOnceEachThroughItsOwnLoader) {
  UsbBench bench({3.0, 2.0, 1.0});
  QTemporaryDir dir;
  const QString file = sampleImageFile(dir, 600, "USB 3.0");
  ASSERT_FALSE(file.isEmpty());
  const QByteArray image = qtBytes(makeSampleImage(600, "USB 3.0"));

  const CliRun run = runInProcess(bench.devices, {"--all", "--yes", "flash", file});
  ASSERT_EQ(run.status, 0) << run.err.toStdString() << run.out.toStdString();
  EXPECT_TRUE(run.out.endsWith("3 readers: 3 done, 0 failed\n")) << run.out.toStdString();
  EXPECT_EQ(run.out.count(QRegularExpression(": Verified: the reader reports USB 3.0\n")), kReaders)
      << run.out.toStdString();
  for (std::size_t k = 0; k < kReaders; ++k) {
    EXPECT_EQ(qtBytes(bench.hid.reader(k).storedImage()), image) << "reader " << k;
    EXPECT_EQ(bench.hid.reader(k).versionText(), "USB 3.0") << "reader " << k;
  }
  EXPECT_EQ(run.err.count("TQ-4700 firmware update finished !"), kReaders) << run.err.toStdString();
  const qsizetype lastErase = lineWith(run.errLines, "Erase TQ-4700 program memory", true);
  const qsizetype firstEnd = lineWith(run.errLines, "TQ-4700 firmware update finished !", false);
  ASSERT_GE(lastErase, 0);
  EXPECT_LT(lastErase, firstEnd) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains("one at a time"));
  EXPECT_EQ(bench.hid.openHandles(), 0u);
}

// --watch --all serves a second USB reader while the first is still being
// flashed, and a reader back on a new node after its update is the same
// reader: each is served once. Ctrl+C, once both are done, gives the tally.
TEST(CliAllUsb, WatchServesUsbReadersAtOnceAndEachOnce) {
  UsbBench bench({2.0, 1.0});
  QTemporaryDir dir;
  const QString file = sampleImageFile(dir, 600, "USB 4.0");
  ASSERT_FALSE(file.isEmpty());
  const QByteArray image = qtBytes(makeSampleImage(600, "USB 4.0"));
  std::thread operatorHand([&bench, &image] {
    SteadyClock clock;
    const double giveUp = clock.seconds() + 60;
    while (clock.seconds() < giveUp && (qtBytes(bench.hid.storedImage(0)) != image ||
                                        qtBytes(bench.hid.storedImage(1)) != image))
      clock.sleepUntil(clock.seconds() + 0.1);
    // Time for both checks of the version and a few more searches.
    clock.sleepUntil(clock.seconds() + 4);
    ::kill(::getpid(), SIGINT);
  });
  const CliRun run = runInProcess(bench.devices, {"--watch", "--all", "--yes", "flash", file});
  operatorHand.join();
  EXPECT_EQ(run.status, 0) << run.err.toStdString() << run.out.toStdString();
  EXPECT_TRUE(run.out.endsWith("2 readers: 2 done, 0 failed\n")) << run.out.toStdString();
  EXPECT_EQ(run.err.count("Erase TQ-4700 program memory"), 2) << run.err.toStdString();
  const qsizetype lastErase = lineWith(run.errLines, "Erase TQ-4700 program memory", true);
  const qsizetype firstEnd = lineWith(run.errLines, "TQ-4700 firmware update finished !", false);
  EXPECT_LT(lastErase, firstEnd) << run.err.toStdString();
}

}  // namespace
}  // namespace mv4700::testing
