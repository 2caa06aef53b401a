/*
 * Tests the reset and firmware-version commands against emulated readers on USB or on a COM slot.
 * Each test drives a DeviceSession over a simulated HID library and serial service that share one
 * test clock, runs a command, then checks what the reader received and what the status box
 * recorded. Most tests also check that the session ends with an empty link state and a closed
 * port. Tampered and flipping links wrap the simulators to spoil replies, which exercises the
 * error lines and the two-of-three version confirmation.
 */
#include <QByteArray>
#include <cstring>
#include <functional>
#include <utility>

#include "commands/commands.h"
#include "commands/confirmed_version.h"
#include "tests/commands/commands_fixture.h"
#include "tests/support/sim_rig.h"
#include "tests/support/tampered_links.h"
#include "widgets/qt_bridge.h"

namespace mv4700::testing {
namespace {

TEST_F(CommandsTest, ResetCancelledSendsNothing) {
  hid.addReader();
  serial.attachReader(1, ReaderModel::Kind::New);
  // A non-empty link state set beforehand makes it visible that a cancelled reset leaves the
  // session as it was.
  session.linkState() = "X";
  // The only scripted answer is Cancel, so the confirmation dialog is the command's only effect.
  dialogs.answers = {Dialogs::Answer::Cancel};
  resetReader(session, dialogs);
  ASSERT_EQ(dialogs.shown.size(), 1);
  EXPECT_EQ(dialogs.shown[0].title, "Reset 4700B");
  EXPECT_EQ(dialogs.shown[0].text, "Confirm ? ");
  EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Exclamation);
  EXPECT_EQ(dialogs.shown[0].buttons, Dialogs::Buttons::OkCancel);
  EXPECT_TRUE(hid.sentReports(0).empty());
  EXPECT_TRUE(serial.sentBytes(1).empty());
  EXPECT_EQ(session.linkState(), "X");
  EXPECT_EQ(box.clears, 0);
}

TEST_F(CommandsTest, ResetRestoresTheReadersDefaultsOnEitherLink) {
  for (bool usb : {true, false}) {
    SCOPED_TRACE(usb ? "usb" : "serial");
    // Each link gets its own clock, simulators, box and session, so the reader from the first pass
    // cannot answer the second.
    TestClock c;
    SimHidLibrary h(c);
    SimSerialService p(c);
    RecordingStatusBox b;
    DeviceSession s(h, p, b, c);
    ReaderModel& reader = usb ? h.addReader() : p.attachReader(4, ReaderModel::Kind::Old);
    // Moving one setting off its default gives the reset something to undo; the whole settings
    // image is then compared with a default-constructed one.
    reader.settings().set(ReaderSettings::kStart, 9);
    resetReader(s, dialogs);
    EXPECT_EQ(b.lines.last(),
              usb ? "TQ-4700 USB Reset to default OK!" : "TQ-4700 RS232 Reset to default!");
    EXPECT_EQ(reader.settings().bytes(), ReaderSettings().bytes());
    EXPECT_TRUE(s.linkState().empty());
    EXPECT_FALSE(p.portOpen());
  }
}

TEST_F(CommandsTest, UsbResetWithoutAnyReplyIsReportedAsAnError) {
  hid.addReader();
  TamperedHid silent(hid);
  // The tamper clears the nine-byte report buffer and sets the received count to zero, so each
  // input report read through this wrapper arrives empty.
  silent.tamper = [](std::uint8_t* b, std::uint32_t& got) {
    std::memset(b, 0, 9);
    got = 0;
  };
  DeviceSession s(silent, serial, box, clock);
  resetReader(s, dialogs);
  EXPECT_EQ(box.lines.last(), "TQ-4700 USB Reset Error!");
  // The failed USB reset puts no bytes on COM slot 1.
  EXPECT_TRUE(serial.sentBytes(1).empty());
}

TEST_F(CommandsTest, VersionTextIsShownInItsOwnColourBetweenEmptyLines) {
  struct Case {
    const char* name;
    bool usb;
    QByteArray version;
    QString shown;
  };
  // 69 characters fill the nine reports exactly; a 100-character version is expected to show cut
  // to these 69.
  const QByteArray long69(69, 'v');
  // Over USB, control bytes such as 0x01 are dropped while 0x7F stays; over serial, every byte is
  // shown as sent.
  const Case cases[] = {
      {"usb fills nine reports", true, long69, QString(long69)},
      {"usb longer than nine reports", true, QByteArray(100, 'w'), QString(69, 'w')},
      {"usb drops control bytes", true, "V2\x01.0\x7F", QString("V2.0\x7F")},
      {"serial keeps control bytes", false, "V2\x01.0 abcdef", QString("V2\x01.0 abcdef")},
      // One byte, one Latin-1 character.
      {"usb letters past ASCII", true, "V\xC9R \xB2", QString::fromLatin1("V\xC9R \xB2")},
      {"serial letters past ASCII", false, "V\xC9RSION \xB2",
       QString::fromLatin1("V\xC9RSION \xB2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClock clk;
    SimHidLibrary h(clk);
    SimSerialService p(clk);
    RecordingStatusBox b;
    DeviceSession s(h, p, b, clk);
    ReaderModel& reader = c.usb ? h.addReader() : p.attachReader(7, ReaderModel::Kind::New);
    // The reader holds UTF-8 made from the case's Latin-1 bytes, so each byte must come back as
    // one Latin-1 character.
    reader.setVersionText(latin1ToUtf8(bytes(c.version)));
    // A stale reply text from an earlier read must not end up in the shown version.
    s.replyText = "left over from a settings read";
    readVersion(s);
    // The version is the middle one of three lines in the version colour, with a blank line on
    // each side; afterwards the box is back on the status colour.
    ASSERT_GE(b.coloredLines.size(), 3);
    const auto n = b.coloredLines.size();
    EXPECT_EQ(b.coloredLines[n - 3], qMakePair(QString(), kVersionTextColor));
    EXPECT_EQ(b.coloredLines[n - 2], qMakePair(c.shown, kVersionTextColor));
    EXPECT_EQ(b.coloredLines[n - 1], qMakePair(QString(), kVersionTextColor));
    EXPECT_EQ(b.color, kStatusTextColor);
    EXPECT_TRUE(s.linkState().empty());
    EXPECT_FALSE(p.portOpen());
  }
}

TEST_F(CommandsTest, ShortOrBadSerialVersionRepliesGiveTheErrorLine) {
  struct Case {
    const char* name;
    std::function<QByteArray(const QByteArray&)> reply;
    QString line;
    QString version;  // what the block shows; empty: no block
  };
  // Dropping the last two bytes still shows the first ten characters next to an error line ending
  // in 9; a nine-byte reply or a changed second byte gives only the error line, ending in 0.
  const Case cases[] = {
      {"length promises more", [](const QByteArray& b) { return b.left(b.size() - 2); },
       "Read firmware version from TQ-4700 RS232 Error! 9", "VER-1.2345"},
      {"nine bytes", [](const QByteArray& b) { return b.left(9); },
       "Read firmware version from TQ-4700 RS232 Error! 0", ""},
      {"wrong header", [](QByteArray b) { return b.replace(1, 1, "\x02"); },
       "Read firmware version from TQ-4700 RS232 Error! 0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClock clk;
    SimHidLibrary h(clk);
    SimSerialService sim(clk);
    TamperedSerial p(sim);
    p.tamper = c.reply;
    RecordingStatusBox b;
    DeviceSession s(h, p, b, clk);
    sim.attachReader(3, ReaderModel::Kind::New).setVersionText("VER-1.2345AB");
    readVersion(s);
    if (c.version.isEmpty()) {
      EXPECT_EQ(b.lines.last(), c.line);
    } else {
      // A blank line follows the shown version, so the version is the second-to-last line, and the
      // error line comes somewhere before it.
      EXPECT_TRUE(b.lines.contains(c.line));
      EXPECT_EQ(b.lines[b.lines.size() - 2], c.version);
    }
    EXPECT_FALSE(sim.portOpen());
  }
}

TEST_F(CommandsTest, AVersionCountsOnceTwoReadsGiveIt) {
  struct Case {
    const char* name;
    std::set<int> spoiled;
    Outcome outcome;
    std::string text;
  };
  const Case cases[] = {
      {"clean line", {}, Outcome::Done, "VER-1.2345"},
      {"first read spoiled", {1}, Outcome::Done, "VER-1.2345"},
      {"second read spoiled", {2}, Outcome::Done, "VER-1.2345"},
      {"every read spoiled", {1, 2, 3}, Outcome::Failed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimRig rig;
    // FlippingSerial spoils the reads numbered in the set; one spoiled read still leaves two of
    // three that agree.
    FlippingSerial p(rig.serial, c.spoiled);
    RecordingStatusBox& b = rig.box;
    DeviceSession s(rig.hid, p, b, rig.clock);
    rig.serial.attachReader(3, ReaderModel::Kind::New).setVersionText("VER-1.2345");
    EXPECT_EQ(readConfirmedVersion(s), c.outcome);
    EXPECT_EQ(s.replyText, c.text);
    // When the first read was spoiled, the last line reports the version that the later reads
    // agreed on.
    if (c.spoiled.count(1) && c.outcome == Outcome::Done) {
      EXPECT_EQ(b.lines.last(), "Read firmware version again: VER-1.2345");
    }
    if (c.outcome == Outcome::Failed) {
      EXPECT_EQ(b.lines.last(),
                "Read firmware version Error! No two of 3 reads gave the same version");
    }
    EXPECT_FALSE(rig.serial.portOpen());
    EXPECT_TRUE(s.linkState().empty());
  }
}

// The confirming reads go over the link the first read found, still open:
// one search, then one version command a read.
TEST_F(CommandsTest, TheConfirmingReadAsksOnTheLinkTheFirstReadFound) {
  for (bool usb : {true, false}) {
    SCOPED_TRACE(usb ? "usb" : "serial");
    // Identify and version commands on the wire, for one command run on a
    // fresh reader.
    const auto commandsSent = [usb](const std::function<Outcome(DeviceSession&)>& command) {
      SimRig rig;
      SimHidLibrary& h = rig.hid;
      SimSerialService& p = rig.serial;
      DeviceSession s(h, p, rig.box, rig.clock);
      if (usb)
        h.addReader();
      else
        p.attachReader(3, ReaderModel::Kind::New);
      EXPECT_EQ(command(s), Outcome::Done);
      std::pair<int, int> sent{0, 0};
      if (usb) {
        for (const HidReport& r : h.sentReports(0)) {
          // Byte 0 is the report number; bytes 1 and 2 tell an identify (0x1B 0x00) from a version
          // command (0x1B 0x01).
          sent.first += r[1] == 0x1B && r[2] == 0x00;
          sent.second += r[1] == 0x1B && r[2] == 0x01;
        }
      } else {
        // On serial the same two-byte commands are counted in the raw stream written to slot 3.
        const QByteArray wire = qtBytes(p.sentBytes(3));
        sent = {static_cast<int>(wire.count(QByteArray("\x1B\x00", 2))),
                static_cast<int>(wire.count(QByteArray("\x1B\x01", 2)))};
      }
      return sent;
    };
    const auto once = commandsSent([](DeviceSession& s) { return readVersion(s); });
    const auto confirmed = commandsSent(readConfirmedVersion);
    // The confirmed read searches as often as a single read and sends exactly one more version
    // command.
    EXPECT_EQ(confirmed.first, once.first);
    EXPECT_EQ(once.second, 1);
    EXPECT_EQ(confirmed.second, 2);
  }
}

// A text past ASCII is the same text on every read: it counts at once.
TEST_F(CommandsTest, AVersionPastAsciiIsConfirmedWithoutAnotherLine) {
  const std::string version = latin1ToUtf8(std::string_view("V\xC9R-1.2345"));
  for (bool usb : {true, false}) {
    SCOPED_TRACE(usb ? "usb" : "serial");
    SimRig rig;
    DeviceSession s(rig.hid, rig.serial, rig.box, rig.clock);
    (usb ? rig.hid.addReader() : rig.serial.attachReader(3, ReaderModel::Kind::New))
        .setVersionText(version);
    EXPECT_EQ(readConfirmedVersion(s), Outcome::Done);
    EXPECT_EQ(s.replyText, version);
    // No "again" line appears because the first two reads already agree.
    EXPECT_FALSE(rig.box.lines.join('\n').contains("again"));
  }
}

// A reply longer than the nine reports read leaves reports behind; the
// confirming read does not take them for its reply.
TEST_F(CommandsTest, AVersionLongerThanNineReportsIsConfirmedOnUsb) {
  hid.addReader().setVersionText(std::string(100, 'w'));
  EXPECT_EQ(readConfirmedVersion(session), Outcome::Done);
  // Only the first 69 characters make up the confirmed text; the leftover reports are not taken as
  // the second reply.
  EXPECT_EQ(session.replyText, std::string(69, 'w'));
}

}  // namespace
}  // namespace mv4700::testing
