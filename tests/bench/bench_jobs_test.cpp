// The bench's jobs judge a reader as the command line does: a version counts
// once two reads agree, a reset once the settings read back are the defaults.
#include "bench/bench_jobs.h"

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

}  // namespace
}  // namespace mv4700::testing
