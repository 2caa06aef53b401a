// The bench's threads: a worker tells its end and hands over what it wrote,
// whichever launcher started it; where the backends need no event loop, the
// engine serves its readers on plain threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_devices.h"
#include "bench/bench_engine.h"
#include "bench/bench_jobs.h"
#include "bench/bench_search.h"
#include "bench/thread_launcher.h"
#include "bench/worker_thread.h"
#include "link/device_session.h"
#include "seams/clock.h"
#include "sim/sim_hid.h"
#include "tests/support/usb_bench.h"

namespace mv4700::testing {
namespace {

// Waits, asleep, until `done` or five seconds passed.
bool within5s(const std::function<bool()>& done) {
  for (int k = 0; k < 500 && !done(); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

TEST(WorkerThreadTest, TellsItsEndAndHandsOverWhatItWrote) {
  const StdThreadLauncher launcher;
  {
    std::atomic<bool> release{false};
    int written = 0;  // not atomic: the join hands it over
    std::thread::id on;
    WorkerThread worker(launcher, [&] {
      within5s([&release] { return release.load(); });
      on = std::this_thread::get_id();
      written = 42;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(worker.finished());
    release = true;
    EXPECT_TRUE(within5s([&worker] { return worker.finished(); }));
    worker.join();
    worker.join();
    EXPECT_EQ(written, 42);
    EXPECT_NE(on, std::this_thread::get_id());
  }
}

// The reader numbers each line came from, and the threads the jobs ran on.
class ThreadsReport final : public BenchReport {
 public:
  void started(int) override {}
  void statusLine(int reader, const std::string& line) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back({reader, line});
  }
  void progress(int, std::int64_t, std::int64_t) override {}
  void ended(int, const BenchEnd&) override {}
  std::vector<std::pair<int, std::string>> lines() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<int, std::string>> lines_;
};

TEST(BenchEngineTest, ServesInProcessReadersOnPlainThreads) {
  SteadyClock clock;
  SimHidLibrary hid(clock);
  hid.addReader().setVersionText("ALPHA 1");
  hid.addReader().setVersionText("BETA 2");
  const BenchDevices devices = emulatedUsbBench(hid, clock);
  BenchSearch usbOnly;
  usbOnly.serial = false;
  const std::vector<BenchReader> readers = searchBench(devices, usbOnly);
  ASSERT_EQ(readers.size(), 2u);
  for (const BenchReader& r : readers) EXPECT_EQ(r.name.rfind("USB ", 0), 0u) << r.name;
  EXPECT_NE(readers[0].name, readers[1].name);
  // Pinned: the second reader's backends reach it, not the first.
  const BackendsFor backends = pinnedBackends(devices);
  EXPECT_EQ(benchReaderVersion(readers[1], backends), "BETA 2");

  ThreadsReport report;
  BenchEngine engine(backends, report, *devices.threads);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  const ReaderJob version = readVersionJob();
  const std::vector<BenchEnd> ends =
      engine.run(readers, [&](DeviceSession& session, TransferWatch& watch) {
        {
          const std::lock_guard<std::mutex> lock(mutex);
          threads.insert(std::this_thread::get_id());
        }
        return version(session, watch);
      });
  ASSERT_EQ(ends.size(), 2u);
  for (const BenchEnd& end : ends) EXPECT_EQ(end.outcome, Outcome::Done);
  EXPECT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  // Each reader's lines name its own version only.
  const auto said = [&report](int reader, const std::string& text) {
    const auto lines = report.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
      return line.first == reader && line.second.find(text) != std::string::npos;
    });
  };
  EXPECT_TRUE(said(0, "ALPHA 1"));
  EXPECT_TRUE(said(1, "BETA 2"));
  EXPECT_FALSE(said(0, "BETA 2"));
  EXPECT_FALSE(said(1, "ALPHA 1"));
}

}  // namespace
}  // namespace mv4700::testing
