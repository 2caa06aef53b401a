/*
 * Runs each command family over USB and over serial against a reader that faults in one of five
 * ways: four are struck once after the search's identify, and the short reply applies throughout.
 * FaultRig stacks the simulated libraries, the hooks that strike and the tampering wrappers, so
 * the session's calls pass through the tamper first, then the hooks, then the simulator. For each
 * case the test checks the last nonempty line shown, that every HID handle and the serial port are
 * closed, and that the link state is empty. It also checks that simulated time stays under the
 * full serial search plus the family's own wait plus one second.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <functional>

#include "commands/commands.h"
#include "link/device_session.h"
#include "sim/sim_hid.h"
#include "sim/sim_serial.h"
#include "tests/reliability/hooked_links.h"
#include "tests/support/plain_fields.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_status_box.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/tampered_links.h"
#include "tests/support/test_clock.h"

namespace mv4700::testing {
namespace {

// What goes wrong once the reader was found, just before the command's first
// exchange.
enum class Fault { Silent, Garbled, ExtraBytes, Unplugged, ShortReply };

// Gives each fault a label for the trace; the return after the switch covers values outside the
// enumerators.
const char* name(Fault f) {
  switch (f) {
    case Fault::Silent:
      return "silent";
    case Fault::Garbled:
      return "garbled";
    case Fault::ExtraBytes:
      return "extra bytes";
    case Fault::Unplugged:
      return "unplugged";
    case Fault::ShortReply:
      return "short reply";
  }
  return "";
}

// One reader, on USB or on COM1 at 9600 baud (found by the first identify),
// behind hooks that break it after the search.
struct FaultRig {
  FaultRig(bool usb, Fault fault) {
    // The serial reader sits on port 1 as a new-kind reader at the simulator's default speed.
    reader = usb ? &hid.addReader() : &serial.attachReader(1, ReaderModel::Kind::New);
    // Sends are numbered from 1 and the first is the search's identify, so the fault strikes at
    // the second report.
    hooked.beforeSend = [this, fault](int send) {
      if (send > 1) strike(fault);
    };
    hookedPort.beforeOutput = [this, fault](const QByteArray& bytes) {
      // Serial has no send count, so any block other than the two identify bytes strikes, and the
      // search's identifies at each speed pass untouched.
      if (bytes != QByteArray("\x1B\x00", 2)) strike(fault);
    };
    if (fault == Fault::ShortReply) {
      // ShortReply is not struck: from construction on, each USB read reports one byte fewer
      // (never below zero) and each serial arrival loses its last byte.
      tampered.tamper = [](std::uint8_t*, std::uint32_t& got) {
        if (got > 0) --got;
      };
      tamperedPort.tamper = [](const QByteArray& arrived) {
        return arrived.left(arrived.size() - 1);
      };
    }
    // The surplus comes in one packet with the reply, as through a USB
    // adapter; byte by byte the tool would take the reply before it.
    if (fault == Fault::ExtraBytes) serial.setAdapterLatency(0.016);
  }

  // Breaks the reader once, at the first command after the identify.
  void strike(Fault fault) {
    // Once set, struck stops later sends from striking again, and the fault stays as it was set.
    if (struck) return;
    struck = true;
    switch (fault) {
      case Fault::Silent:
        reader->faults().silent = true;
        break;
      case Fault::Garbled:
        reader->faults().garble = true;
        break;
      case Fault::ExtraBytes:
        reader->faults().extraBytes = {0x00, 0x55};
        break;
      case Fault::Unplugged:
        reader->unplug();
        break;
      case Fault::ShortReply:
        // Nothing to do here, because the tampering wrappers already carry this fault.
        break;
    }
  }

  // Members are built in declaration order (clock, simulators, hooks, tampering wrappers, then the
  // session), each taking references to the ones above it.
  bool struck = false;
  TestClock clock;
  SimHidLibrary hid{clock};
  SimSerialService serial{clock};
  HookedHid hooked{hid};
  HookedSerial hookedPort{serial};
  TamperedHid tampered{hooked};
  TamperedSerial tamperedPort{hookedPort};
  RecordingStatusBox box;
  ScriptedDialogs dialogs;
  PlainFields fields;
  DeviceSession session{tampered, tamperedPort, box, clock};
  // Set in the constructor body, after every member exists.
  ReaderModel* reader = nullptr;
};

// Every identify the serial search may send: four speeds, sixteen ports.
constexpr double kSerialSearchSeconds = 4 * 16 * 0.2;

struct Family {
  const char* name;
  std::function<void(FaultRig&)> run;
  // For example, write allows 5 × 1.0 + 1.0 = 6 seconds.
  double ownWaitSeconds;  // the longest the command itself may wait on the reader
};

// Each family runs its command once on the rig's session; reset also takes the scripted dialogs,
// and write and read take the plain fields.
const Family kFamilies[] = {
    {"write", [](FaultRig& r) { writeSettings(r.session, r.fields); }, 5 * 1.0 + 1.0},
    {"read", [](FaultRig& r) { readSettings(r.session, r.fields); }, 1.0},
    {"version", [](FaultRig& r) { readVersion(r.session); }, 0.5},
    {"reset", [](FaultRig& r) { resetReader(r.session, r.dialogs); }, 1.0},
};

struct Case {
  const char* family;
  bool usb;
  Fault fault;
  QString lastLine;
};

TEST(CommandFaultsTest, ABrokenReaderEndsEveryCommandClosedAndInTime) {
  // Over USB, extra bytes and a short reply still let write, read and version succeed; over serial
  // every write and read case ends in Error! 0, reset prints the same line whatever the fault, and
  // a short reply shows the version one character short.
  const Case cases[] = {
      {"write", true, Fault::Silent, "Programming settings to TQ-4700 USB Error! 2"},
      {"write", true, Fault::Garbled, "Programming settings to TQ-4700 USB Error! 0"},
      {"write", true, Fault::ExtraBytes, "Programming settings to TQ-4700 USB OK!"},
      {"write", true, Fault::Unplugged, "Programming settings to TQ-4700 USB Error! 1"},
      {"write", true, Fault::ShortReply, "Programming settings to TQ-4700 USB OK!"},
      {"write", false, Fault::Silent, "Programming settings to TQ-4700 RS232 Error! 0"},
      {"write", false, Fault::Garbled, "Programming settings to TQ-4700 RS232 Error! 0"},
      {"write", false, Fault::ExtraBytes, "Programming settings to TQ-4700 RS232 Error! 0"},
      {"write", false, Fault::Unplugged, "Programming settings to TQ-4700 RS232 Error! 0"},
      {"write", false, Fault::ShortReply, "Programming settings to TQ-4700 RS232 Error! 0"},
      {"read", true, Fault::Silent, "Read 4700-01 USB value Error!"},
      {"read", true, Fault::Garbled, "Read 4700-01 USB value Error!"},
      {"read", true, Fault::ExtraBytes, "Read 4700-01 USB value OK!"},
      {"read", true, Fault::Unplugged, "Read 4700-01 USB value Error!"},
      {"read", true, Fault::ShortReply, "Read 4700-01 USB value OK!"},
      {"read", false, Fault::Silent, "Read RS232 value Error! 0"},
      {"read", false, Fault::Garbled, "Read RS232 value Error! 0"},
      {"read", false, Fault::ExtraBytes, "Read RS232 value Error! 0"},
      {"read", false, Fault::Unplugged, "Read RS232 value Error! 0"},
      {"read", false, Fault::ShortReply, "Read RS232 value Error! 0"},
      {"version", true, Fault::Silent, "Read firmware version from TQ-4700 USB Error!"},
      {"version", true, Fault::Garbled, "Read firmware version from TQ-4700 USB Error!"},
      {"version", true, Fault::ExtraBytes, "4700-01 Firmware V2.10"},
      {"version", true, Fault::Unplugged, "Read firmware version from TQ-4700 USB Error!"},
      {"version", true, Fault::ShortReply, "4700-01 Firmware V2.10"},
      {"version", false, Fault::Silent, "Read firmware version from TQ-4700 RS232 Error! 0"},
      {"version", false, Fault::Garbled, "Read firmware version from TQ-4700 RS232 Error! 0"},
      {"version", false, Fault::ExtraBytes, "4700-01 Firmware V2.10"},
      {"version", false, Fault::Unplugged, "Read firmware version from TQ-4700 RS232 Error! 0"},
      {"version", false, Fault::ShortReply, "4700-01 Firmware V2.1"},
      {"reset", true, Fault::Silent, "TQ-4700 USB Reset Error!"},
      {"reset", true, Fault::Garbled, "TQ-4700 USB Reset to default OK!"},
      {"reset", true, Fault::ExtraBytes, "TQ-4700 USB Reset to default OK!"},
      {"reset", true, Fault::Unplugged, "TQ-4700 USB Reset Error!"},
      {"reset", true, Fault::ShortReply, "TQ-4700 USB Reset Error!"},
      {"reset", false, Fault::Silent, "TQ-4700 RS232 Reset to default!"},
      {"reset", false, Fault::Garbled, "TQ-4700 RS232 Reset to default!"},
      {"reset", false, Fault::ExtraBytes, "TQ-4700 RS232 Reset to default!"},
      {"reset", false, Fault::Unplugged, "TQ-4700 RS232 Reset to default!"},
      {"reset", false, Fault::ShortReply, "TQ-4700 RS232 Reset to default!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + (c.usb ? " usb " : " serial ") + name(c.fault));
    const Family* family = nullptr;
    // The family is found by name, and the assertion stops the case if its name matches none.
    for (const Family& f : kFamilies)
      if (std::string(f.name) == c.family) family = &f;
    ASSERT_NE(family, nullptr);
    FaultRig rig(c.usb, c.fault);
    // Times come from the test clock, so took is measured in simulated seconds, not wall time.
    const double start = rig.clock.peek();
    family->run(rig);
    const double took = rig.clock.peek() - start;
    QString last;  // the last thing printed, an open line included
    for (const QString& line : rig.box.shown())
      if (!line.isEmpty()) last = line;
    EXPECT_EQ(last, c.lastLine);
    // Every handle the hooks saw opened must have been closed again.
    EXPECT_TRUE(rig.hooked.openHandles.empty());
    EXPECT_EQ(rig.session.usb.hidDevice, 0u);
    EXPECT_FALSE(rig.serial.portOpen());
    // The session's link state must be empty after each command, whatever the fault.
    EXPECT_TRUE(rig.session.linkState().empty());
    // Since 4 × 16 × 0.2 = 12.8, the bound for write is 12.8 + 6 + 1 = 19.8 seconds, and for
    // version 12.8 + 0.5 + 1 = 14.3.
    EXPECT_LT(took, kSerialSearchSeconds + family->ownWaitSeconds + 1.0);
  }
}

}  // namespace
}  // namespace mv4700::testing
