// The bench's jobs judge a reader as the command line does: a version counts
// once two reads agree, a reset once the settings read back are the defaults.
#include "bench/bench_jobs.h"
#include "bench/bench_state.h"

#include <gtest/gtest.h>

#include "link/device_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sim_rig.h"
#include "tests/support/tampered_links.h"

namespace mv4700::testing {
namespace {

class NoWatch final : public TransferWatch {
 public:
  void progress(std::int64_t, std::int64_t) override {}
  bool stopRequested() override { return false; }
};

// Never passes the reset command on: a reset lost on the line, which the
// reader's answer on RS232 would not tell.
class ResetLost final : public ForwardingSerial {
 public:
  using ForwardingSerial::ForwardingSerial;
  void output(std::span<const std::uint8_t> bytes) override {
    if (bytes.size() < 2 || bytes[0] != 0x1B || bytes[1] != 0x21) ForwardingSerial::output(bytes);
  }
};

TEST(BenchJobsTest, TheVersionJobCountsOnlyAVersionTwoReadsGive) {
  struct Case {
    const char* name;
    std::set<int> spoiled;
    Outcome outcome;
  };
  const Case cases[] = {
      {"clean line", {}, Outcome::Done},
      {"first read spoiled", {1}, Outcome::Done},
      {"no two reads agree", {1, 2, 3}, Outcome::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimRig rig;
    FlippingSerial port(rig.serial, c.spoiled);
    DeviceSession session(rig.hid, port, rig.box, rig.clock);
    rig.serial.attachReader(2, ReaderModel::Kind::New).setVersionText("VER-7.1");
    NoWatch watch;
    EXPECT_EQ(readVersionJob()(session, watch).outcome, c.outcome);
    EXPECT_EQ(session.replyText, c.outcome == Outcome::Done ? "VER-7.1" : "");
    EXPECT_FALSE(rig.serial.portOpen());
  }
}

TEST(BenchJobsTest, TheResetJobReadsTheSettingsBack) {
  for (bool lost : {false, true}) {
    SCOPED_TRACE(lost ? "reset lost" : "reset reached the reader");
    SimRig rig;
    ResetLost lossy(rig.serial);
    SerialService& port = lost ? static_cast<SerialService&>(lossy) : rig.serial;
    DeviceSession session(rig.hid, port, rig.box, rig.clock);
    ReaderModel& reader = rig.serial.attachReader(5, ReaderModel::Kind::Old);
    reader.settings().set(ReaderSettings::kStart, 9);
    NoWatch watch;
    const ReaderJobResult result = resetJob()(session, watch);
    EXPECT_EQ(result.outcome, lost ? Outcome::Failed : Outcome::Done);
    // The reset's own line claims it either way; the read back tells.
    EXPECT_TRUE(rig.box.transcript.contains("TQ-4700 RS232 Reset to default!"));
    EXPECT_EQ(reader.settings().bytes() == ReaderSettings().bytes(), !lost);
    const bool differenceShown =
        std::any_of(rig.box.transcript.begin(), rig.box.transcript.end(),
                    [](const QString& line) { return line.contains(", read back "); });
    EXPECT_EQ(differenceShown, lost);
  }
}

// Every table of readers (the window's, the page's) shows a reader's end and
// the summary by these rules: a failure keeps its last line that says
// something, and anything but done counts as failed.
TEST(BenchStateTest, ATableShowsEachEndAndItsSummary) {
  EXPECT_EQ(lastStatusLine({"Searching...", "  No answer! ", "", "   "}), "No answer!");
  EXPECT_EQ(benchStateText(BenchState::Failed, lastStatusLine({"", " "})), "failed");
  EXPECT_EQ(benchStateText(BenchState::Failed, "No answer!"), "failed: No answer!");
  EXPECT_EQ(benchStateText(BenchState::Done, "ignored"), "done");

  BenchTally tally{3};
  EXPECT_EQ(benchTableSummary(tally), "3 readers: 0 done, 0 failed, 0.0 s");
  tally.add({Outcome::Done, 0, 1.24});
  tally.add({Outcome::Declined, 0, 4.26});
  EXPECT_EQ(benchTableSummary(tally), "3 readers: 1 done, 1 failed, 4.3 s");
}

}  // namespace
}  // namespace mv4700::testing
