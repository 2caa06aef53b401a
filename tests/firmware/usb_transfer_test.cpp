/*
 * Tests the USB flash path against an emulated HID reader. Each test builds a UsbRig with one
 * reader on USB and may inject faults through hidTap or the reader model. It then runs rig.flash
 * and checks the reports hidTap captured, the status lines, the stored image, and that the link
 * ends closed. kUpdateSend splits the captured reports into the handshake and what follows it: the
 * length report, then the data blocks.
 */
#include "commands/commands.h"
#include "tests/firmware/flash_fixture.h"
#include "widgets/qt_bridge.h"

namespace mv4700 {
namespace {

using testing::FlashRig;
using Report = testing::HidTap::Report;

// Sends are counted from one, so the update command is send 5 and the length report is send 6.
constexpr std::size_t kUpdateSend = 5;  // identify, erase x2, silent identify, update command

// A 4700-01 on USB.
struct UsbRig : FlashRig {
  UsbRig() { hid.addReader(); }
  ReaderModel& reader() { return hid.reader(0); }
  // The reports after the update command: the length report, then the data.
  std::vector<Report> afterUpdateCommand() const {
    // Returns empty when the flash stopped at or before the update command, so size checks read 0
    // instead of slicing past the end.
    if (hidTap.sent.size() <= kUpdateSend) return {};
    return {hidTap.sent.begin() + kUpdateSend, hidTap.sent.end()};
  }
  // Every command ends with the device closed and linkState empty.
  void expectClosed() const {
    EXPECT_EQ(session.usb.hidDevice, 0u);
    EXPECT_EQ(session.shared.linkState, "");
  }
};

TEST(UsbFlashTest, FlashesTheImageInSixByteBlocks) {
  struct Case {
    int length;
    // lh and ll are the image length as the high and low byte of the length report; for example,
    // 300 = 0x012C gives 0x01 and 0x2C, and 6001 = 0x1771.
    std::uint8_t lh, ll;
    // In every case this is floor(length / 6) + 2: 300 gives 52, 6000 and 6001 both give 1002, and
    // 8192 gives 1367. Bytes past the file go out as zeros.
    std::size_t dataReports;
  } cases[] = {{300, 0x01, 0x2C, 52},
               {6000, 0x17, 0x70, 1002},
               {6001, 0x17, 0x71, 1002},
               {8192, 0x20, 0x00, 1367}};
  // The first case's count of repaints beyond the dots is kept, and every later case must match
  // it. A repaint per block would make the count grow with length.
  int repaintsBesideDots = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    UsbRig rig;
    const QByteArray file = rig.flash({.length = c.length});

    const std::vector<Report> reports = rig.afterUpdateCommand();
    ASSERT_EQ(reports.size(), 1 + c.dataReports);
    EXPECT_EQ(reports[0], (Report{0x00, 0x1B, 0xA8, 0x00, 0x00, c.lh, c.ll, 0x00, 0x00}));
    for (std::size_t r = 1; r < reports.size(); ++r) {
      const int start = static_cast<int>(r - 1) * 6;
      Report expected{0x00, 0x1B, 0xA8};
      for (int i = 0; i < 6; ++i)
        expected[3 + i] = start + i < file.size() ? static_cast<std::uint8_t>(file[start + i]) : 0;
      ASSERT_EQ(reports[r], expected) << "block at " << start;
    }

    // The dot count adds 6 to the length, divides by 48 and adds one: 300 gives 306 / 48 + 1 = 7
    // dots.
    const int dots = (c.length + 6) / 48 + 1;
    // Repaints are per dot, never per block.
    const int repaints = rig.status.refreshes + rig.status.refreshAlls - dots;
    if (repaintsBesideDots < 0) repaintsBesideDots = repaints;
    EXPECT_EQ(repaints, repaintsBesideDots);
    const QString total = QString("Total %1 Bytes. Writing:").arg(c.length) + QString(dots, u'.');
    EXPECT_EQ(
        rig.status.lines,
        (QStringList{"Searching TQ-4700 on USB ports...", "Checking TQ-4700 USB...",
                     "TQ-4700 connected on USB port !", "Erase TQ-4700 program memory ...Sent!",
                     "Waiting for TQ-4700 USB reconnect ...", "TQ-4700 connected on USB port !",
                     "Firmware update command to TQ4700 ... Confirm!",
                     "Firmware updating via USB Please Wait ...", total,
                     "TQ-4700 firmware update finished !"}));
    EXPECT_EQ(qtBytes(rig.reader().storedImage()), file);
    rig.expectClosed();
    // The reader answers a version query after the flash, so it is back in its program.
    readVersion(rig.session);
    EXPECT_EQ(rig.session.replyText, "V2.07 2026");
    // Serial port 1 received nothing, so the USB flash never touched the serial link.
    EXPECT_TRUE(rig.serial.sentBytes(1).empty());
  }
}

TEST(UsbFlashTest, EraseLineJudgesOnlyTheSecondHalf) {
  struct Case {
    std::size_t failingSend;
    const char* line;
    bool goesOn;
  } cases[] = {{2, "Erase TQ-4700 program memory ...Sent!", true},
               {3, "Erase TQ-4700 program memory ...Fail...!", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    UsbRig rig;
    // A failed send 2 still ends the erase line in "Sent!", and more than three reports go out. A
    // failed send 3 gives "Fail...!" and the flash stops there.
    rig.hidTap.failSends = {c.failingSend};
    rig.flash({});
    EXPECT_TRUE(rig.status.lines.contains(c.line));
    EXPECT_EQ(rig.hidTap.sent.size() > 3, c.goesOn);
    rig.expectClosed();
  }
}

TEST(UsbFlashTest, SilentSearchesForTheLoader) {
  struct Case {
    double rebootSeconds;
    QString line;
  } cases[] = {{2.0, "TQ-4700 connected on USB port !"},
               {4.5, "..TQ-4700 connected on USB port !"},
               {1e6, QString(20, u'.') + "Firmware update Fail!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    UsbRig rig;
    // The longer the reader takes to come back, the more dots come before the connected line. A
    // reader that never returns gives 20 dots and then the fail line.
    rig.reader().setRebootSeconds(c.rebootSeconds);
    rig.flash({});
    ASSERT_GE(rig.status.lines.size(), 6);
    EXPECT_EQ(rig.status.lines[4], "Waiting for TQ-4700 USB reconnect ...");
    EXPECT_EQ(rig.status.lines[5], c.line);
    rig.expectClosed();
  }
}

TEST(UsbFlashTest, UpdateCommandNeedsTheWholeAnswer) {
  // Setting the first, a middle or the last byte of the reply to the update command to 0x01 makes
  // the command fail each time, and no length report follows.
  for (std::size_t byte : {0u, 3u, 8u}) {
    SCOPED_TRACE(byte);
    UsbRig rig;
    rig.hidTap.patchReplyToSend = kUpdateSend;
    rig.hidTap.patchByte = byte;
    rig.hidTap.patchValue = 0x01;
    rig.flash({});
    EXPECT_EQ(rig.lastLine(), "Firmware update command to TQ4700 ... Fail!");
    EXPECT_EQ(rig.hidTap.sent.size(), kUpdateSend);
    rig.expectClosed();
  }
}

TEST(UsbFlashTest, ReaderFallingSilentStopsTheTransfer) {
  {
    UsbRig rig;
    // The reader goes silent after send 6, the length report, so no data block is sent.
    rig.hidTap.silentAfterSend = kUpdateSend + 1;
    rig.flash({});
    EXPECT_EQ(rig.lastLine(), "Binary length received error");
    EXPECT_EQ(rig.hidTap.sent.size(), kUpdateSend + 1);  // no data after an unheard length
    rig.expectClosed();
  }
  {
    UsbRig rig;
    // The reader drops off after ten loader frames. With 300 bytes, the length report and eleven
    // data reports go out, and the transfer ends in "Write error!" after two dots.
    rig.reader().faults().unplugAfterLoaderFrames = 10;
    rig.flash({.length = 300});
    EXPECT_EQ(rig.status.lines.mid(rig.status.lines.size() - 2),
              (QStringList{"Total 300 Bytes. Writing:..", "Write error!"}));
    EXPECT_EQ(rig.afterUpdateCommand().size(), 1 + 11u);  // the eleventh got no answer
    rig.expectClosed();
  }
}

// The loader's replies to the length and data reports are its own: whatever
// layout it answers in, the image goes through.
TEST(UsbFlashTest, EveryLoaderReplyLayoutIsTaken) {
  using Replies = ReaderModel::UsbLoaderReplies;
  // Whichever reply layout the emulated loader uses, a 300-byte image still takes 52 data reports
  // and ends up stored in full.
  for (const Replies replies :
       {Replies::EchoThenStatus, Replies::StatusOnly, Replies::Echo, Replies::StatusLast}) {
    SCOPED_TRACE(static_cast<int>(replies));
    UsbRig rig;
    rig.reader().setUsbLoaderReplies(replies);
    const QByteArray file = rig.flash({.length = 300});
    EXPECT_EQ(rig.lastLine(), "TQ-4700 firmware update finished !");
    EXPECT_EQ(rig.afterUpdateCommand().size(), 1 + 52u);
    EXPECT_EQ(qtBytes(rig.reader().storedImage()), file);
    rig.expectClosed();
  }
}

TEST(UsbFlashTest, ALoaderThatNeverAnswersStopsAfterTheLength) {
  UsbRig rig;
  // With no loader replies at all, only the length report goes out before the error line.
  rig.reader().setUsbLoaderReplies(ReaderModel::UsbLoaderReplies::None);
  rig.flash({.length = 300});
  EXPECT_EQ(rig.lastLine(), "Binary length received error");
  EXPECT_EQ(rig.afterUpdateCommand().size(), 1u);
  rig.expectClosed();
}

// The reader as hardware may have it, and a second reader on the bus (its
// program, or its own loader): the flash follows its reader by the port it is
// plugged into, ends with the finish line in bounded time, and never talks to
// the neighbour.
TEST(UsbFlashTest, FollowsItsReaderThroughHardwareWaysAndPastANeighbour) {
  using Setup = SimHidLibrary::DeviceSetup;
  enum class Neighbour { None, Program, Loader };
  struct Case {
    const char* name;
    Setup setup;
    bool restartsItself = false;
    Neighbour neighbour = Neighbour::None;
    bool lateReplyWaiting = false;  // a reply nobody read before this run
  } cases[] = {
      {"new node", {.newNodeOnRestart = true}},
      {"new node, neighbour's program", {.newNodeOnRestart = true}, false, Neighbour::Program},
      {"new node, neighbour's loader", {.newNodeOnRestart = true}, false, Neighbour::Loader},
      {"same node, neighbour's loader", {}, false, Neighbour::Loader},
      {"latency", {.replyLatency = 0.2}},
      {"late reply kept", {.keepQueuedReports = true}, false, Neighbour::None, true},
      {"restarts by itself", {.newNodeOnRestart = true}, true, Neighbour::Program},
      {"all at once",
       {.keepQueuedReports = true, .newNodeOnRestart = true},
       true,
       Neighbour::Loader,
       true},
      {"latency, new node, neighbour",
       {.replyLatency = 0.05, .newNodeOnRestart = true},
       false,
       Neighbour::Program},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlashRig rig;
    // Reader 0 is the one flashed. A neighbour, when a case asks for one, is reader 1, and its
    // sent reports must stay empty.
    rig.hid.addReader(c.setup).faults().restartAfterLastBlock = c.restartsItself;
    if (c.neighbour != Neighbour::None) rig.hid.addReader();
    if (c.neighbour == Neighbour::Loader) rig.hid.reader(1).startInLoader();
    // Sends one report to device 0 and closes without reading it, so a reply is already queued
    // when the flash starts.
    if (c.lateReplyWaiting) {
      HidHandle h = 0;
      rig.hid.GetNumHidDevices(kReaderVendorId, kReaderProductId);
      ASSERT_EQ(rig.hid.Open(h, 0, kReaderVendorId, kReaderProductId, 0), 0);
      const Report version{0x00, 0x1B, 0x01};
      rig.hid.SetOutputReport_Interrupt(h, version.data(), 9);
      rig.hid.Close(h);
    }
    const double start = rig.clock.peek();
    const QByteArray file = rig.flash({.length = 300});

    EXPECT_EQ(rig.outcome, Outcome::Done);
    EXPECT_EQ(rig.lastLine(), "TQ-4700 firmware update finished !");
    EXPECT_EQ(qtBytes(rig.hid.reader(0).storedImage()), file);
    if (c.neighbour != Neighbour::None) {
      EXPECT_TRUE(rig.hid.sentReports(1).empty());
    }
    // Three dots, the reboot, and each of the 53 exchanges' latency.
    EXPECT_LT(rig.clock.peek() - start, 3 + 2 + 54 * (c.setup.replyLatency + 0.01) + 1);
    EXPECT_EQ(rig.session.usb.hidDevice, 0u);
  }
}

TEST(UsbFlashTest, CancelSendsNothing) {
  UsbRig rig;
  // The first dialog answer is Cancel, so nothing reaches USB or any of serial ports 1 to 16. The
  // status box is never cleared or written.
  rig.dialogs.answers = {Dialogs::Answer::Cancel};
  rig.flash({});
  EXPECT_TRUE(rig.hidTap.sent.empty());
  EXPECT_EQ(rig.status.clears, 0);
  EXPECT_TRUE(rig.status.transcript.isEmpty());
  for (int port = 1; port <= 16; ++port) EXPECT_TRUE(rig.serial.sentBytes(port).empty());
}

}  // namespace
}  // namespace mv4700
