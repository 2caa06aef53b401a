/*
 * Exercises UsbLink's device search and its report helpers against simulated HID devices,
 * recording the status box and the shared link state for checking. A search counts devices, opens
 * the first one that opens, checks both report lengths, sends an identify and compares the reply.
 * A match leaves the handle open, sets the link state to OK and marks the new model. Any failure
 * closes the handle and sets ERR, and a wrong reply prints a line ending in the read status in
 * hex. With the link state at the loop value the search is quiet: it does no clear and prints only
 * its verdict. CallLog sits between the simulator and the link so each test can check which
 * library calls happened and in what order.
 */
#include "link/usb_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/sim_hid.h"
#include "tests/support/forwarding_links.h"
#include "tests/support/recording_status_box.h"
#include "tests/support/test_clock.h"

namespace mv4700 {
namespace {

// The expected lines are compared exactly, so wording, spacing and punctuation must match what
// UsbLink prints, including the trailing space of kNoDevice; kNotConnects is followed by the read
// status in hex.
const QString kSearching = "Searching TQ-4700 on USB ports...";
const QString kNoDevice = "No TQ-4700 connected on USB port! ";
const QString kChecking = "Checking TQ-4700 USB...";
const QString kConnected = "TQ-4700 connected on USB port !";
const QString kNotConnects = "TQ-4700 not connects to USB port !";

// Passes every call on to the library and notes which ones were made.
class CallLog final : public testing::ForwardingHid {
 public:
  using ForwardingHid::ForwardingHid;
  // Names of the logged calls in the order they were made: "count", "open", "send", "read" and
  // "close".
  std::vector<std::string> calls;
  // Counts one name across the whole log, so in a test that searches twice the totals cover both
  // searches.
  int count(const std::string& name) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
  }

  std::uint32_t GetNumHidDevices(std::uint16_t v, std::uint16_t p) override {
    calls.push_back("count");
    return ForwardingHid::GetNumHidDevices(v, p);
  }
  std::uint8_t Open(HidHandle& d, std::uint32_t i, std::uint16_t v, std::uint16_t p,
                    std::uint32_t n) override {
    calls.push_back("open");
    return ForwardingHid::Open(d, i, v, p, n);
  }
  std::uint8_t SetOutputReport_Interrupt(HidHandle d, const std::uint8_t* b,
                                         std::uint32_t n) override {
    calls.push_back("send");
    return ForwardingHid::SetOutputReport_Interrupt(d, b, n);
  }
  std::uint8_t GetInputReport_Interrupt(HidHandle d, std::uint8_t* b, std::uint32_t size,
                                        std::uint32_t n, std::uint32_t& got) override {
    calls.push_back("read");
    return ForwardingHid::GetInputReport_Interrupt(d, b, size, n, got);
  }
  std::uint8_t Close(HidHandle d) override {
    // A close of handle 0 is not logged, so only closes of a handle that was actually opened show
    // up in the counts checked below.
    if (d != 0) calls.push_back("close");
    return ForwardingHid::Close(d);
  }
};

// One device whose identify answer and read status the test chooses, for the
// byte-level corners the emulator's readers never produce.
class ScriptedReply final : public HidLibrary {
 public:
  // Report id 0, then the identify answer; the tests flip one of these bytes to make the reply
  // differ, and byte 3 is the reply's length byte.
  std::array<std::uint8_t, 9> reply{0x00, 0x1B, 0x00, 0x07, '4', '7', '0', '0', 'I'};
  std::uint8_t readStatus = 0;

  std::uint32_t GetNumHidDevices(std::uint16_t, std::uint16_t) override { return 1; }
  std::uint8_t Open(HidHandle& d, std::uint32_t, std::uint16_t, std::uint16_t,
                    std::uint32_t) override {
    // Every open succeeds and hands out handle 1, which is nonzero, so the link treats the device
    // as open.
    d = 1;
    return 0;
  }
  HidHandle GetHandle(HidHandle d) override { return d; }
  std::uint16_t GetInputReportBufferLength(HidHandle) override { return 9; }
  std::uint16_t GetOutputReportBufferLength(HidHandle) override { return 9; }
  std::uint8_t SetOutputReport_Interrupt(HidHandle, const std::uint8_t*, std::uint32_t) override {
    return 0;
  }
  std::uint8_t GetInputReport_Interrupt(HidHandle, std::uint8_t* b, std::uint32_t, std::uint32_t,
                                        std::uint32_t& got) override {
    std::copy(reply.begin(), reply.end(), b);
    // Reports 18 bytes, two nine-byte reports, whatever was asked, while only the nine reply bytes
    // are written.
    got = 18;
    // A nonzero status here reaches the status line as upper-case hex, e.g. 0xAB prints as "AB".
    return readStatus;
  }
  std::uint8_t Close(HidHandle) override { return 0; }
  void FlushBuffers(HidHandle) override {}
  std::string lastOpenDenied() const override { return {}; }
  std::string devicePath(HidHandle) const override { return {}; }
  std::string deviceLocation(HidHandle) const override { return {}; }
  std::string locationAt(std::uint32_t) const override { return {}; }
};

// Members are built in declaration order and each later one takes references to earlier ones, so
// the clock, simulator, log, status box and shared state must stay declared before the link.
class UsbSearch : public ::testing::Test {
 protected:
  testing::TestClock clock;
  SimHidLibrary sim{clock};
  CallLog hid{sim};
  testing::RecordingStatusBox status;
  LinkShared shared;
  UsbLink usb{hid, status, shared};
};

TEST_F(UsbSearch, ReaderFoundStaysOpenAsTheNewModel) {
  sim.addReader();
  // An empty link state makes this a normal search that prints its progress lines, unlike the
  // quiet loop-state search.
  shared.linkState = "";
  usb.Usbsearch();

  EXPECT_EQ(status.lines, QStringList({kSearching, kChecking, kConnected}));
  EXPECT_EQ(shared.linkState, link_state::kOk);
  EXPECT_TRUE(shared.newModel);
  EXPECT_NE(usb.hidDevice, 0u);
  EXPECT_EQ(hid.count("close"), 0);
  ASSERT_EQ(sim.sentReports(0).size(), 1u);
  // The identify is report id 0 followed by 0x1B 0x00, padded with zeros to the nine-byte report.
  EXPECT_EQ(sim.sentReports(0)[0], (HidReport{0x00, 0x1B, 0x00, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(status.clears, 1);
  EXPECT_GE(status.refreshAlls, 1);

  // The next search starts by closing what the last one left open.
  usb.Usbsearch();
  // The first "read" belongs to the first search, so the two calls after it are the second
  // search's opening steps: it closes the handle left open, then counts devices again.
  const auto read = std::find(hid.calls.begin(), hid.calls.end(), "read");
  // Three entries past the read must exist so the range read+1 to read+3 stays inside the log.
  ASSERT_GE(std::distance(read, hid.calls.end()), 3);
  EXPECT_EQ(std::vector<std::string>(read + 1, read + 3),
            (std::vector<std::string>{"close", "count"}));
}

// Every failing search must end with ERR and no open handle, whether it finds no device, opens
// none, meets wrong report lengths or gets a reply from another reader.
TEST_F(UsbSearch, FailuresAreReportedAndLeaveTheDeviceClosed) {
  using Setup = SimHidLibrary::DeviceSetup;
  struct Case {
    const char* name;
    std::vector<Setup> devices;
    bool wrongIdentify;
    QStringList lines;
    int opens;
    int sends;
  };
  // One setup whose open fails, one with 8-byte input reports and one with 64-byte output reports,
  // against the nine-byte reports the identify exchange uses.
  Setup fails;
  fails.openFails = true;
  Setup shortIn;
  shortIn.inputReportLength = 8;
  Setup longOut;
  longOut.outputReportLength = 64;
  const Case cases[] = {
      {"no device: no open is tried", {}, false, {kSearching, kNoDevice}, 0, 0},
      {"none of two opens", {fails, fails}, false, {kSearching, kNoDevice}, 2, 0},
      {"8-byte input reports",
       {shortIn},
       false,
       {kSearching, kChecking, "USB Input buffer error"},
       1,
       0},
      {"64-byte output reports",
       {longOut},
       false,
       {kSearching, kChecking, "USB outout buffer error"},
       1,
       0},
      {"identifies as another reader",
       {Setup()},
       true,
       {kSearching, kChecking, kNotConnects + "0"},
       1,
       1},
  };
  // Each case builds its own clock, simulator, log and link, so counts and status lines from one
  // case cannot leak into the next.
  for (const Case& c : cases) {
    testing::TestClock clock;
    SimHidLibrary sim(clock);
    CallLog hid(sim);
    testing::RecordingStatusBox status;
    LinkShared shared;
    // Starting from true lets the wrong-identify case show that a failed identify clears the
    // new-model flag.
    shared.newModel = true;
    UsbLink usb(hid, status, shared);
    // The wrong-identify fault is set on every device of a case; only the last case sets it to
    // true.
    for (const Setup& s : c.devices) sim.addReader(s).faults().wrongIdentify = c.wrongIdentify;

    usb.Usbsearch();

    EXPECT_EQ(status.lines, c.lines) << c.name;
    EXPECT_EQ(shared.linkState, link_state::kErr) << c.name;
    EXPECT_EQ(hid.count("open"), c.opens) << c.name;
    EXPECT_EQ(hid.count("send"), c.sends) << c.name;
    EXPECT_EQ(usb.hidDevice, 0u) << c.name;
    // A close is expected once, and only when an open succeeded and the search went on to print
    // kChecking; with no device or two failed opens nothing was opened, and CallLog does not log
    // closes of handle 0.
    EXPECT_EQ(hid.count("close"), c.opens > 0 && c.lines.size() > 2 ? 1 : 0) << c.name;
    if (c.wrongIdentify) {
      EXPECT_FALSE(shared.newModel) << c.name;
    }
  }
}

// The first device refuses to open, so the identify goes to the second (index 1) and nothing is
// sent to the first.
TEST_F(UsbSearch, TheFirstOpenableDeviceIsUsed) {
  SimHidLibrary::DeviceSetup fails;
  fails.openFails = true;
  sim.addReader(fails);
  sim.addReader();
  usb.Usbsearch();
  EXPECT_EQ(status.lines, QStringList({kSearching, kChecking, kConnected}));
  EXPECT_EQ(shared.linkState, link_state::kOk);
  EXPECT_TRUE(sim.sentReports(0).empty());
  EXPECT_EQ(sim.sentReports(1).size(), 1u);
}

TEST_F(UsbSearch, AReaderThatStopsAnsweringIsNotTakenForTheLastReply) {
  ReaderModel& reader = sim.addReader();
  usb.Usbsearch();
  ASSERT_EQ(shared.linkState, link_state::kOk);

  // The same reader goes silent after a successful search; the next search must fail on the
  // library's short read rather than match the reply from the first search.
  reader.faults().silent = true;
  usb.Usbsearch();
  EXPECT_EQ(shared.linkState, link_state::kErr);
  EXPECT_EQ(status.lines.last(), kNotConnects + "2");  // the library's short read
}

TEST(UsbSearchCutCommand, TheCommandLineCompletesACutCommandAndAsksAgain) {
  // The reader got the first report of a settings write and then nothing: it
  // still collects that command, so the identify's bytes go into it.
  for (const bool completing : {false, true}) {
    SCOPED_TRACE(completing ? "completing" : "plain");
    testing::TestClock clock;
    SimHidLibrary sim{clock};
    testing::RecordingStatusBox status;
    LinkShared shared;
    UsbLink usb{sim, status, shared};
    // With this off, the search fails with status 2; with it on, the link sends more reports and
    // tries the identify again.
    usb.completeCutCommandOnMiss = completing;
    // The reader is given the first report of a settings write (0x1B 0x1D ...) and waits for the
    // rest of that command.
    sim.addReader().receiveReport({0x00, 0x1B, 0x1D, 0x00, 0x10, 0x1F, 0x01, 0x02, 0x03});

    usb.Usbsearch();
    EXPECT_EQ(status.lines.last(), completing ? kConnected : kNotConnects + "2");
    const HidReport identify{0x00, 0x1B, 0x00, 0, 0, 0, 0, 0, 0};
    std::vector<HidReport> sent{identify};
    if (completing) {
      // The completing run sends the identify, five all-zero reports that finish the cut command,
      // then the identify again: seven reports in all.
      sent.insert(sent.end(), 5, HidReport{});
      sent.push_back(identify);
    }
    EXPECT_EQ(sim.sentReports(0), sent);
    if (!completing) continue;
    // Once the command is complete, the reader is asked once, as before.
    usb.Usbsearch();
    EXPECT_EQ(status.lines.last(), kConnected);
    // With the reader idle again, the second search adds exactly one identify.
    EXPECT_EQ(sim.sentReports(0).size(), sent.size() + 1);
  }
}

// ScriptedReply lets each case pick one corrupted reply byte and the read status, covering both a
// normal search (empty state) and the quiet loop-state search.
TEST(UsbSearchReply, StatusInHexAndTheSilentSearchLetsOnlyTheReportIdPass) {
  struct Case {
    const char* name;
    std::string state;
    int badByte;  // -1: none
    std::uint8_t readStatus;
    QStringList lines;
    std::string after;
  };
  const std::string loop = link_state::kLoop;
  // The quiet search lets a differing report id byte pass but fails on any other byte, and its
  // failure prints only the verdict line with the status.
  const Case cases[] = {
      {"reply length byte differs", "", 3, 0, {kSearching, kChecking, kNotConnects + "0"}, "ERR"},
      {"status in upper-case hex",
       "",
       8,
       0xAB,
       {kSearching, kChecking, kNotConnects + "AB"},
       "ERR"},
      {"report id differs", "", 0, 0, {kSearching, kChecking, kNotConnects + "0"}, "ERR"},
      {"silent: passed", loop, -1, 0, {kConnected}, "OK"},
      {"silent: report id let pass", loop, 0, 0, {kConnected}, "OK"},
      {"silent: other bytes still count", loop, 1, 0x1F, {kNotConnects + "1F"}, "ERR"},
  };
  for (const Case& c : cases) {
    ScriptedReply hid;
    // XOR 0x40 flips one bit, so byte 3 goes from 0x07 to 0x47 and byte 0 from 0x00 to 0x40; -1
    // leaves the reply intact.
    if (c.badByte >= 0) hid.reply[c.badByte] ^= 0x40;
    hid.readStatus = c.readStatus;
    testing::RecordingStatusBox status;
    LinkShared shared;
    shared.linkState = c.state;
    UsbLink usb(hid, status, shared);

    usb.Usbsearch();

    EXPECT_EQ(status.lines, c.lines) << c.name;
    EXPECT_EQ(shared.linkState, c.after) << c.name;
    // newModel is set only by a successful identify.
    EXPECT_EQ(shared.newModel, c.after == "OK") << c.name;
    // Only the normal search clears the status box; the quiet one leaves it untouched.
    EXPECT_EQ(status.clears, c.state == loop ? 0 : 1) << c.name;
  }
}

TEST_F(UsbSearch, SilentSearchWithoutADevicePrintsNothing) {
  shared.linkState = link_state::kLoop;
  usb.Usbsearch();
  // With no device the quiet search prints nothing, not even kNoDevice, yet it still leaves ERR.
  EXPECT_TRUE(status.transcript.isEmpty());
  EXPECT_EQ(shared.linkState, link_state::kErr);
}

TEST_F(UsbSearch, ExchangeHelpers) {
  sim.addReader();
  usb.Usbsearch();
  ASSERT_EQ(shared.linkState, link_state::kOk);

  // sendCommand puts report id 0 in byte 0 and the command bytes after it, zero-padding the
  // nine-byte report.
  usb.sendCommand({0x1B, 0x00});
  EXPECT_EQ(usb.outReport, (std::array<std::uint8_t, 9>{0, 0x1B, 0, 0, 0, 0, 0, 0, 0}));
  // Filling with 0xEE first shows which bytes the read overwrote and which it cleared.
  usb.inBuffer.fill(0xEE);
  // Two nine-byte reports are read: the status is 0 and 18 bytes come back.
  usb.readReports(2);
  EXPECT_EQ(usb.hidStatus, 0);
  EXPECT_EQ(usb.bytesReturned, 18u);
  // Copyinreport copies the first nine buffer bytes, the first report, into inReport.
  usb.Copyinreport();
  EXPECT_EQ(usb.inReport, (std::array<std::uint8_t, 9>{0, 0x1B, 0, 7, '4', '7', '0', '0', 'I'}));
  // Past the reports that came the buffer reads 0, never what was there before.
  EXPECT_EQ(usb.inBuffer[18], 0);
  // The in buffer holds 81 bytes, nine reports of nine bytes, and index 80 is its last byte.
  EXPECT_EQ(usb.inBuffer[80], 0);

  // Nothing more than nine command bytes fit, and nothing more than nine reports.
  usb.sendCommand({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // Only eight command bytes follow the report id, so 9 and 10 are dropped.
  EXPECT_EQ(usb.outReport, (std::array<std::uint8_t, 9>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // Twelve reports are asked for, but at most 81 bytes, nine reports, can come back.
  usb.readReports(12);
  EXPECT_LE(usb.bytesReturned, 81u);

  // Clearinbuf zeroes all 81 bytes.
  usb.Clearinbuf();
  EXPECT_EQ(usb.inBuffer, (std::array<std::uint8_t, 81>{}));
  // Usbclose resets both the handle and the status to 0.
  usb.Usbclose();
  EXPECT_EQ(usb.hidDevice, 0u);
  EXPECT_EQ(usb.hidStatus, 0);
}

}  // namespace
}  // namespace mv4700
