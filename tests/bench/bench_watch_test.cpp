// The bench that never stops: readers served as they come, once each until
// they are gone and come back.
#include "bench/bench_watch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "backends/posixserial/posix_serial.h"
#include "bench/bench_search.h"
#include "bench/thread_launcher.h"
#include "bench/worker_thread.h"
#include "firmware/firmware_image.h"
#include "firmware/fwupdate.h"
#include "seams/clock.h"
#include "sim/sample_image.h"
#include "sim/sim_hid.h"
#include "tests/support/bench_helpers.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/simulated_reader.h"
#include "widgets/qt_bridge.h"

namespace mv4700::testing {
namespace {

// Counts only the readers' ends. The count is atomic because the watch's worker thread raises it
// while the test thread polls it.
class CountingReport final : public BenchReport {
 public:
  void started(int) override {}
  void statusLine(int, const std::string&) override {}
  void progress(int, std::int64_t, std::int64_t) override {}
  void ended(int, const BenchEnd&) override { ++endedCount; }
  std::atomic<int> endedCount{0};
};

// Waits, asleep, until `done` or ten seconds passed.
bool within10s(const std::function<bool()>& done) {
  // A hundred rounds of 100 ms make the ten seconds; `done` is asked once more at the end, so a
  // condition met during the last sleep still counts.
  for (int k = 0; k < 100 && !done(); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return done();
}

// Two readers flashed as they answer; each restarts into its new program and
// stays, and is not flashed again; one is unplugged and plugged back in, and
// is flashed again.
TEST(BenchWatchTest, ServesEachReaderOnceUntilItComesBack) {
  QTemporaryDir dir;
  SimulatedReader sim(MV4700_SIM_PATH,
                      {"--readers", "2", "--boot-seconds", "1.2", "--link", dir.filePath("port")});
  // MV4700_COM_PORTS then lists port1 and port2 in the temporary directory as the slots the serial
  // search tries.
  ASSERT_EQ(sim.paths().size(), 2);
  ::setenv("MV4700_COM_PORTS",
           (dir.filePath("port1") + u',' + dir.filePath("port2")).toStdString().c_str(), 1);
  const QString imagePath = dir.filePath("image.bin");
  QFile file(imagePath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(qtBytes(makeSampleImage(200, "WATCH 1")));
  file.close();

  CountingReport report;
  const BenchDevices bench = productSerialBench();
  BenchEngine engine(productPortBackends, report, *bench.threads);
  SteadyClock clock;
  BenchWatch watch(
      engine,
      [&bench](const BenchBusy& busy) {
        SteadyClock searchClock;
        SimHidLibrary noUsb(searchClock);
        BenchSearch search;
        search.usb = false;
        // The search skips slots that are busy with a service, so a reader being flashed is not
        // found and served a second time.
        search.skipSlot = [&busy](int slot) { return busy.serialSlots.count(slot) > 0; };
        return findBenchReaders(noUsb, bench, search);
      },
      clock);
  const ReaderJob flash = [&imagePath](DeviceSession& session, TransferWatch& w) {
    ScriptedDialogs yes;
    FirmwareImage image;
    const Outcome outcome = Fwupdate(session, image, yes, imagePath.toStdString(), &w);
    return ReaderJobResult{outcome, outcome == Outcome::Done ? 0 : 2};
  };
  std::atomic<bool> stop{false};
  std::vector<BenchEnd> ends;
  // The watch runs on a worker so the test thread can poll the count and send commands to the sim;
  // `ends` is written by the worker and read only after the join.
  WorkerThread watching(*bench.threads, [&] {
    ends = watch.watch(
        flash, [&stop] { return stop.load(); }, 0.3);
  });

  // Both readers must be flashed once before their restarts are judged.
  ASSERT_TRUE(within10s([&] { return report.endedCount == 2; }));
  // For three seconds the readers restart into their new program and answer again; a count still
  // at 2 shows a reader that stays is not served twice.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_EQ(report.endedCount, 2) << "a reader back in its new program was served again";

  // The hangup lasts 2.5 s, long enough to count as gone, so the replug makes reader 2 new again
  // and its flash is the third end.
  sim.command("2 hangup");
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  sim.command("2 replug");
  EXPECT_TRUE(within10s([&] { return report.endedCount == 3; }));
  // Stop and join before `ends` is read: three ends, all done.
  stop = true;
  watching.join();
  ASSERT_EQ(ends.size(), 3u);
  for (const BenchEnd& end : ends) EXPECT_EQ(end.outcome, Outcome::Done);
}

}  // namespace
}  // namespace mv4700::testing
