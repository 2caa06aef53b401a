// mv4700 on a real pseudo-terminal, and as a script meets it: questions,
// Ctrl+C and the other signals, the progress bar's width, failed output,
// named devices that are not there.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "sim/sample_image.h"
#include "tests/backends/core_application.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/files_on_disk.h"
#include "tests/cli/pty_process.h"
#include "tests/support/simulated_reader.h"
#include "widgets/qt_bridge.h"

namespace mv4700::testing {
namespace {

// The terminal turns each line feed into CR LF.
const QByteArray kAsked = "Reset 4700B: Confirm ?\r\n[y/N] ";
// A first Ctrl+C during a flash prints this instead of stopping; the flash test expects it within
// 500 ms of the key press.
const QByteArray kWarning = "Press Ctrl+C again to stop.";

// The progress redraws: what follows a carriage return that is not the
// terminal's own end of line, up to the next line end or redraw.
QList<QByteArray> progressDraws(const QByteArray& shown) {
  // For example, shown "\rA 10%\x1b[K\rA 50%\r\n" gives the draws "A 10%" and "A 50%". The first
  // CR runs to the second CR, the next CR runs to the CR of "\r\n", and that last CR is skipped as
  // a line end.
  QList<QByteArray> draws;
  // Each search starts one past the last carriage return found, so every CR is looked at once;
  // indexOf gives -1 when none is left, which ends the loop.
  for (qsizetype i = shown.indexOf('\r'); i >= 0; i = shown.indexOf('\r', i + 1)) {
    if (i + 1 < shown.size() && shown[i + 1] == '\n') continue;
    qsizetype end = i + 1;
    while (end < shown.size() && shown[end] != '\r' && shown[end] != '\n') ++end;
    // mid keeps the bytes strictly between the CR and `end`. The ANSI erase-to-end-of-line
    // sequence is removed so that the widths checked by the tests count only visible text.
    draws << shown.mid(i + 1, end - i - 1).replace("\x1b[K", "");
  }
  return draws;
}

// Every test gets a Qt core application and its own temporary directory, which is removed with the
// fixture.
class CliOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureCoreApplication();
    // image() writes into this directory, so a test stops here if it could not be made.
    ASSERT_TRUE(dir.isValid());
  }
  // Writes a sample firmware image of `length` bytes, with the version text "NEW 9.9", to fw.bin
  // and returns its path; each call overwrites the same file. A failed write is only an EXPECT, so
  // the test goes on with the path.
  QString image(int length) {
    const QString path = dir.filePath("fw.bin");
    EXPECT_TRUE(putFile(path, qtBytes(makeSampleImage(length, "NEW 9.9"))));
    return path;
  }
  QTemporaryDir dir;
};

// Each case starts a fresh reset on its own pty. Only "y" lets the program search the port and
// reset. "n", a bare Enter (the prompt's default N) and Ctrl+C typed through the line discipline
// all send nothing, and Ctrl+C gives 130.
TEST_F(CliOnTerminal, TheQuestionAnsweredYesNoOrByCtrlC) {
  SimulatedReader reader(MV4700_SIM_PATH, {});
  // An empty path means the simulated reader did not come up, so every test checks it first.
  ASSERT_FALSE(reader.path().isEmpty());
  struct Case {
    QByteArray keys;
    int status;
    bool sent;
  } cases[] = {{"y\n", 0, true}, {"n\n", 0, false}, {"\n", 0, false}, {"\x03", 130, false}};
  for (const Case& c : cases) {
    PtyProcess reset({"--serial", reader.path(), "reset"});
    ASSERT_TRUE(reset.started());
    // Keys are typed only once the whole prompt is on screen, as an operator would answer.
    ASSERT_TRUE(reset.waitFor(kAsked)) << reset.shown().toStdString();
    reset.type(c.keys);
    // The typed keys go into the failure message so that the failing case can be told apart.
    EXPECT_EQ(reset.finish(), c.status) << c.keys.toStdString() << reset.shown().toStdString();
    EXPECT_EQ(reset.shown().contains("Searching"), c.sent) << reset.shown().toStdString();
    EXPECT_EQ(reset.shown().contains("Reset to default"), c.sent);
  }
}

TEST_F(CliOnTerminal, AFlashWarnsAtTheFirstCtrlCInTheLoaderWaitAndFinishes) {
  SimulatedReader reader(MV4700_SIM_PATH, {});
  ASSERT_FALSE(reader.path().isEmpty());
  // At 80 columns every progress draw must fit in 79 characters, as checked below.
  PtyProcess flash({"--serial", reader.path(), "flash", image(3000)}, 80);
  // The question's own lines, then the prompt on a line of its own.
  ASSERT_TRUE(
      flash.waitFor("Firmware Update: The version message of binary file:\r\n"
                    "NEW 9.9\r\n\r\nAre you sure to start flash ?\r\n[y/N] "))
      << flash.shown().toStdString();
  flash.type("y\n");
  // The erase is followed by a wait of a second or more in which nothing
  // else could answer the press.
  ASSERT_TRUE(flash.waitFor("Erase 4700-01 program memory ...")) << flash.shown().toStdString();
  flash.type("\x03");
  // The warning must show within 500 ms, and the loader wait must not have ended yet, shown by the
  // missing Ready! line.
  EXPECT_TRUE(flash.waitFor(kWarning, 1, 500)) << flash.shown().toStdString();
  EXPECT_FALSE(flash.shown().contains("Waiting for 4700-01 reboot ... Ready!"));

  // One Ctrl+C does not stop the flash: it runs on to status 0 and prints its finished line.
  EXPECT_EQ(flash.finish(), 0) << flash.shown().toStdString();
  EXPECT_TRUE(flash.shown().contains("4700-01 firmware update Finished!"));
  // finish() has drained the terminal, so the draws cover the whole run.
  const QList<QByteArray> draws = progressDraws(flash.shown());
  ASSERT_FALSE(draws.isEmpty()) << flash.shown().toStdString();
  for (const QByteArray& draw : draws) {
    // A draw as wide as the terminal would wrap, and the next carriage return would then redraw
    // only the wrapped part.
    EXPECT_LT(draw.size(), 80) << draw.toStdString();
    EXPECT_TRUE(draw.contains("%")) << draw.toStdString();
  }
  EXPECT_TRUE(draws.last().contains("100%"));
}

TEST_F(CliOnTerminal, ADumbTerminalGetsAPlainBar) {
  SimulatedReader reader(MV4700_SIM_PATH, {});
  ASSERT_FALSE(reader.path().isEmpty());
  // TERM=dumb at 40 columns: the bar must use no escape sequence at all and still fit the narrower
  // width. --yes skips the question, so nothing is typed.
  PtyProcess flash({"--serial", reader.path(), "--yes", "flash", image(600)}, 40, "dumb");
  EXPECT_EQ(flash.finish(), 0) << flash.shown().toStdString();
  EXPECT_FALSE(flash.shown().contains('\x1b'));
  const QList<QByteArray> draws = progressDraws(flash.shown());
  ASSERT_FALSE(draws.isEmpty());
  for (const QByteArray& draw : draws) EXPECT_LT(draw.size(), 40) << draw.toStdString();
}

TEST_F(CliOnTerminal, SigtermStopsAFlashAndTestModeAndGivesTheTerminalBack) {
  // --wire-time slows the 20000-byte image enough for SIGTERM to land in the middle of the
  // writing.
  SimulatedReader reader(MV4700_SIM_PATH, {"--wire-time"});
  ASSERT_FALSE(reader.path().isEmpty());
  {
    PtyProcess flash({"--serial", reader.path(), "--yes", "flash", image(20000)});
    ASSERT_TRUE(flash.waitFor("Bytes. Writing:")) << flash.shown().toStdString();
    flash.signal(SIGTERM);
    // finish() reports 128 + SIGTERM both when the signal ends the process and when the program
    // exits with that value. The 5 s limit makes a hang fail sooner than the default 30 s.
    EXPECT_EQ(flash.finish(5000), 128 + SIGTERM) << flash.shown().toStdString();
    EXPECT_TRUE(flash.shown().contains("mv4700: firmware update stopped"));
    // The input, output and local modes are compared with those read right after the fork, so any
    // mode the program changed must be restored on the way out.
    EXPECT_TRUE(flash.terminalAsBefore());
  }
  {
    // The stopped flash left that reader without a program: another one.
    SimulatedReader other(MV4700_SIM_PATH, {});
    ASSERT_FALSE(other.path().isEmpty());
    PtyProcess test({"--serial", other.path(), "test"});
    ASSERT_TRUE(test.waitFor("please put ibutton on 4700")) << test.shown().toStdString();
    test.signal(SIGTERM);
    EXPECT_EQ(test.finish(5000), 128 + SIGTERM) << test.shown().toStdString();
    EXPECT_TRUE(test.shown().contains("* Test Mode end *"));
    EXPECT_TRUE(test.terminalAsBefore());
  }
}

TEST_F(CliOnTerminal, AQuestionIsNotAskedWhenStandardErrorIsNoTerminal) {
  SimulatedReader reader(MV4700_SIM_PATH, {});
  ASSERT_FALSE(reader.path().isEmpty());
  const QString log = dir.filePath("log");
  // The log takes standard error by append while standard input and output stay on the terminal;
  // reset then refuses to ask and exits 64 before searching.
  PtyProcess reset({"--serial", reader.path(), "reset"}, 80, "xterm", log);
  EXPECT_EQ(reset.finish(10000), 64);
  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  EXPECT_TRUE(written.contains("standard error is not a terminal; add --yes. Nothing was sent."))
      << written.toStdString();
  EXPECT_FALSE(written.contains("Searching"));
}

TEST(CliAsScript, FailedOutputAndMissingDevices) {
  ensureCoreApplication();
  SimulatedReader reader(MV4700_SIM_PATH, {});
  ASSERT_FALSE(reader.path().isEmpty());
  for (const QStringList& args :
       {QStringList{"--serial", reader.path(), "version"},
        QStringList{"--serial", reader.path(), "read"}, QStringList{"--version"}}) {
    // /dev/full takes writes but fails each one with "No space left on device". Every command,
    // --version included, must report that and exit 3. endsWith allows earlier lines.
    const CliResult full = runCli(args, cliEnvironment(), "/dev/full");
    EXPECT_EQ(full.status, 3) << args.join(' ').toStdString();
    EXPECT_TRUE(
        full.err.endsWith("mv4700: cannot write standard output: No space left on device\n"))
        << full.err.toStdString();
  }

  // No device exists at this path. --usb reports it in one line, while --serial prints its search
  // line before the open error.
  const CliResult usb = runCli({"--usb", "/dev/ttyUBS0", "version"});
  EXPECT_EQ(usb.status, 1);
  EXPECT_EQ(usb.err, "mv4700: no such device: /dev/ttyUBS0\n");
  const CliResult serial = runCli({"--serial", "/dev/ttyUBS0", "version"});
  EXPECT_EQ(serial.status, 1);
  EXPECT_EQ(serial.errLines(), QStringList({"Searching /dev/ttyUBS0 for 4700 at all speeds... ",
                                            "Can not open /dev/ttyUBS0: no such device 101"}));
  const CliResult list = runCli({"--serial", "/dev/ttyUBS0", "list"});
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.errLines(), QStringList({"Can not open /dev/ttyUBS0: no such device 101",
                                          "mv4700: no reader answered."}));
  {
    // Another program holds the port.
    CliProcess holder({"--serial", reader.path(), "test"});
    ASSERT_TRUE(holder.waitFor("please put ibutton on 4700")) << holder.err().toStdString();
    const CliResult held = runCli({"--serial", reader.path(), "--baud", "9600", "version"});
    EXPECT_EQ(held.status, 1);
    EXPECT_EQ(held.errLines().value(1),
              "Can not open " + reader.path() + ": access refused, or held by another program 102")
        << held.err.toStdString();
  }

  // A comma is part of the path, not a second slot.
  QTemporaryDir dir;
  const QString link = dir.filePath("by-path,usb-0:1.2");
  // The version reply proves that the link's whole name, comma and all, was opened as one path.
  ASSERT_TRUE(QFile::link(reader.path(), link));
  const CliResult r = runCli({"--serial", link, "version"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "4700-01 Firmware V2.10\n");
}

}  // namespace
}  // namespace mv4700::testing
