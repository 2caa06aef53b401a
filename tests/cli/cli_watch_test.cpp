// mv4700 on a production line: --watch over readers that come and go, and
// Ctrl+C in the middle of a firmware transfer.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>

#include "settings/plain_fields.h"
#include "settings/settings_file.h"
#include "sim/sample_image.h"
#include "tests/backends/core_application.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/files_on_disk.h"
#include "tests/support/qt_printers.h"
#include "tests/support/simulated_reader.h"
#include "widgets/qt_bridge.h"

namespace mv4700::testing {
namespace {

// Both prompts appear again for every reader, so the watch loop counts them with waitFor's
// `times`.
const QString kWaiting = QStringLiteral("mv4700: waiting for a reader");
const QString kTakeAway = QStringLiteral("mv4700: take the reader away");

// One simulated reader stands for three: each is unplugged and replugged in turn.
TEST(CliWatch, WritesThreeReadersInTurnAndEndsWithATally) {
  ensureCoreApplication();
  QTemporaryDir dir;
  SimulatedReader reader(MV4700_SIM_PATH, {});
  ASSERT_FALSE(reader.path().isEmpty());
  PlainFields fields;
  fields.setText(Field::Text1, "L");
  const QString file = dir.filePath("line.mvs");
  ASSERT_TRUE(putSettingsFile(file, fields));

  CliProcess watch({"--serial", reader.path(), "--watch", "write", file});
  for (int n = 1; n <= 3; ++n) {
    // "reader n: " on standard output starts that reader's summary line.
    ASSERT_TRUE(watch.waitForOut(QStringLiteral("reader %1: ").arg(n)))
        << watch.err().toStdString();
    ASSERT_TRUE(watch.waitFor(kTakeAway, n));
    reader.command("unplug");
    // A waiting prompt comes before the first reader and after each unplug, giving n + 1 after the
    // nth reader.
    ASSERT_TRUE(watch.waitFor(kWaiting, n + 1)) << watch.err().toStdString();
    // The third reader stays away: Ctrl+C ends the wait for a fourth.
    if (n < 3) reader.command("replug");
  }
  watch.interrupt();
  // Ctrl+C while waiting for a reader ends the watch with status 0, not 130.
  EXPECT_EQ(watch.finish(), 0);

  // Each write is read back; the summaries and the tally are the other lines.
  QStringList lines = watch.out().split(u'\n', Qt::SkipEmptyParts);
  lines.removeAll(QStringLiteral("verified: every field as written"));
  // Three summaries and the tally remain once the verify lines are removed.
  ASSERT_EQ(lines.size(), 4) << watch.out().toStdString();
  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(lines[n - 1].contains(QRegularExpression(
        QStringLiteral("^reader %1: RS232 COM1 9600 baud, done, [0-9.]+ s$").arg(n))))
        << lines[n - 1].toStdString();
  }
  EXPECT_EQ(lines[3], "3 readers: 3 done, 0 failed");
  // Each reader is programmed exactly once.
  EXPECT_EQ(watch.err().count("Programming settings to TQ-4700 RS232 OK!"), 3);
}

TEST(CliWatch, ReadWithWatchNumbersTheFiles) {
  ensureCoreApplication();
  QTemporaryDir dir;
  SimulatedReader reader(MV4700_SIM_PATH, {});
  ASSERT_FALSE(reader.path().isEmpty());
  CliProcess watch(
      {"--serial", reader.path(), "--watch", "--json", "read", "-o", dir.filePath("bench.mvs")});
  ASSERT_TRUE(watch.waitFor(kTakeAway));
  watch.interrupt();
  EXPECT_EQ(watch.finish(), 0);
  // With --watch, the -o name gets a three-digit number per reader: bench.mvs becomes
  // bench-001.mvs.
  EXPECT_TRUE(QFile::exists(dir.filePath("bench-001.mvs")));
  EXPECT_TRUE(watch.out().startsWith("{")) << watch.out().toStdString();
  EXPECT_TRUE(watch.out().contains("\"file\":\"" + dir.filePath("bench-001.mvs") + "\""));
  // The JSON tally ends the output with its keys in alphabetical order, so the exact string must
  // match.
  EXPECT_TRUE(
      watch.out().endsWith("{\"command\":\"read\",\"declined\":0,\"done\":1,"
                           "\"exitStatus\":0,\"failed\":0,\"readers\":1}\n"))
      << watch.out().toStdString();
}

TEST(CliFlash, FirstCtrlCWarnsTheSecondStops) {
  ensureCoreApplication();
  QTemporaryDir dir;
  // At the real wire time a 20000-byte image takes seconds.
  SimulatedReader reader(MV4700_SIM_PATH, {"--wire-time"});
  ASSERT_FALSE(reader.path().isEmpty());
  const QString image = dir.filePath("fw.bin");
  ASSERT_TRUE(putFile(image, qtBytes(makeSampleImage(20000, "SLOW 1.0"))));

  CliProcess flash({"--serial", reader.path(), "--yes", "flash", image});
  // The first Ctrl+C comes only once writing has begun.
  ASSERT_TRUE(flash.waitFor("Bytes. Writing:..")) << flash.err().toStdString();
  flash.interrupt();
  ASSERT_TRUE(flash.waitFor("Press Ctrl+C again to stop.")) << flash.err().toStdString();
  flash.interrupt();
  // The rest of the image would take seconds more; the stop is at once.
  const auto stopping = std::chrono::steady_clock::now();
  // The second Ctrl+C stops the flash with status 130.
  EXPECT_EQ(flash.finish(), 130);
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(2));
  EXPECT_TRUE(flash.err().contains("mv4700: firmware update stopped")) << flash.err().toStdString();
  EXPECT_FALSE(flash.err().contains("Finished!"));
}

}  // namespace
}  // namespace mv4700::testing
