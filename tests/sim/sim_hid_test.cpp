// The in-process HID library: device list, opens, report sizes, reads, and the
// reader leaving the bus for its loader.
#include <gtest/gtest.h>

#include "firmware/erase_command.h"
#include "sim/sim_hid.h"
#include "tests/support/test_clock.h"
#include "widgets/qt_bridge.h"

namespace mv4700 {
namespace {

constexpr std::uint16_t kVid = kReaderVendorId;
constexpr std::uint16_t kPid = kReaderProductId;

// Leaves byte 0 zero and copies the given bytes from index 1, zero-filling the rest; report({0x1B,
// 0x00}) starts 0x00 0x1B 0x00.
HidReport report(std::initializer_list<std::uint8_t> bytes) {
  HidReport r{};
  std::copy(bytes.begin(), bytes.end(), r.begin() + 1);
  return r;
}

// The library waits on this same test clock, so clock.peek() before and after a call shows how
// long that call held the caller.
struct SimHidTest : ::testing::Test {
  testing::TestClock clock;
  SimHidLibrary hid{clock};

  HidHandle open(std::uint32_t index = 0) {
    hid.GetNumHidDevices(kVid, kPid);  // an index names a device of the last count
    HidHandle h = 0;
    EXPECT_EQ(hid.Open(h, index, kVid, kPid, 0), 0);
    return h;
  }
  // Always offers kReportLength bytes, so a reader whose output report has another length refuses
  // every send.
  std::uint8_t send(HidHandle h, const HidReport& r) {
    return hid.SetOutputReport_Interrupt(h, r.data(), kReportLength);
  }
  // Asks for n reports of 9 bytes into an 81-byte buffer, which holds up to 9, and trims to the
  // count returned; two reports give 18 bytes.
  std::vector<std::uint8_t> read(HidHandle h, std::uint32_t n, std::uint8_t* status = nullptr) {
    std::vector<std::uint8_t> buffer(81, 0xEE);
    std::uint32_t returned = 99;
    const std::uint8_t s = hid.GetInputReport_Interrupt(h, buffer.data(), n * 9, n, returned);
    if (status) *status = s;
    buffer.resize(returned);
    return buffer;
  }
};

// Two readers match kVid and kPid, including the one whose open fails. Index 0 is that reader, so
// Open fails and zeroes the handle, and index 2 lies past the count of 2. Index 1's handle stops
// working after its first Close.
TEST_F(SimHidTest, CountsAndOpensOnlyUsableMatchingDevices) {
  hid.addReader({.openFails = true});
  hid.addReader({.productId = 0x1234});
  hid.addReader();
  EXPECT_EQ(hid.GetNumHidDevices(kVid, kPid), 2u);
  EXPECT_EQ(hid.GetNumHidDevices(kVid, 0x1234), 1u);
  HidHandle h = 77;
  EXPECT_NE(hid.Open(h, 0, kVid, kPid, 0), 0);
  EXPECT_EQ(h, 0u);
  EXPECT_NE(hid.Open(h, 2, kVid, kPid, 0), 0);
  h = open(1);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(hid.GetHandle(h), h);
  EXPECT_EQ(hid.Close(h), 0);
  EXPECT_NE(hid.Close(h), 0);
  EXPECT_NE(send(h, report({0x1B, 0x00})), 0);
}

// The lengths come back per handle; kReportLength bytes do not match the 64-byte output report, so
// the send fails and nothing is recorded.
TEST_F(SimHidTest, ReportsItsReportLengthsAndRefusesOtherSizes) {
  hid.addReader({.inputReportLength = 8, .outputReportLength = 64});
  const HidHandle h = open();
  EXPECT_EQ(hid.GetInputReportBufferLength(h), 8);
  EXPECT_EQ(hid.GetOutputReportBufferLength(h), 64);
  EXPECT_EQ(send(h, report({0x1B, 0x00})), hid_status::kFailed);
  EXPECT_TRUE(hid.sentReports(0).empty());
}

// Command 0x1B 0x00 brings two reports, 18 bytes, so asking for 9 ends short after one second. An
// empty queue also fails after the second, while five reports for a five-report request return at
// once.
TEST_F(SimHidTest, ReadReturnsWhatCameWithinItsSecondAndSaysWhenItWasShort) {
  hid.addReader();
  const HidHandle h = open();
  ASSERT_EQ(send(h, report({0x1B, 0x00})), 0);
  std::uint8_t status = 0xFF;
  double start = clock.peek();
  const std::vector<std::uint8_t> got = read(h, 9, &status);
  EXPECT_EQ(got.size(), 18u);
  EXPECT_EQ(status, hid_status::kShortRead);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(got.data()) + 4, 5), "4700I");
  // A short read waited out the library's time-out, as the driver does.
  EXPECT_NEAR(clock.peek() - start, 1.0, 0.001);
  start = clock.peek();
  EXPECT_TRUE(read(h, 1, &status).empty());
  EXPECT_NE(status, 0);
  EXPECT_NEAR(clock.peek() - start, 1.0, 0.001);
  // Exactly what was asked for: success, at once.
  send(h, report({0x1B, 0x1C, 0x00, 0x10, 0x1F}));
  start = clock.peek();
  EXPECT_EQ(read(h, 5, &status).size(), 45u);
  EXPECT_EQ(status, 0);
  EXPECT_LT(clock.peek() - start, 0.001);
}

// With input report id 2, each 9-byte report begins with 2, so got[0] and got[9] both hold it.
TEST_F(SimHidTest, HandsOverTheChosenReportId) {
  hid.addReader({.inputReportId = 2});
  const HidHandle h = open();
  send(h, report({0x1B, 0x01}));
  const std::vector<std::uint8_t> got = read(h, 9);
  ASSERT_GE(got.size(), 18u);
  EXPECT_EQ(got[0], 2);
  EXPECT_EQ(got[9], 2);
  EXPECT_EQ(got[1], 0x1B);
}

// Only the third send is refused, and sentReports keeps just the four accepted ones.
TEST_F(SimHidTest, RefusesTheChosenOutputReportAndKeepsTheOthers) {
  hid.addReader({.refuseOutputReport = 3});
  const HidHandle h = open();
  std::vector<std::uint8_t> statuses;
  for (int i = 0; i < 5; ++i) statuses.push_back(send(h, report({0x00})));
  EXPECT_EQ(statuses, (std::vector<std::uint8_t>{0, 0, hid_status::kFailed, 0, 0}));
  EXPECT_EQ(hid.sentReports(0).size(), 4u);
}

// Without keepQueuedReports the unread reply is dropped at Close, so the new open reads nothing.
TEST_F(SimHidTest, ReportsLeftFromAnEarlierOpenAreGone) {
  hid.addReader();
  HidHandle h = open();
  send(h, report({0x1B, 0x00}));
  hid.Close(h);
  h = open();
  EXPECT_TRUE(read(h, 1).empty());
}

// The first reader keeps unread reports across opens and answers no sooner than 0.3 s. After a
// restart it is a new node. The erase command goes out as 8 bytes then 5, and the old handle then
// reads nothing with kReadError.
TEST_F(SimHidTest, HardwareSwitchesKeepLateRepliesDelayThemAndRenameTheLoader) {
  hid.addReader({.keepQueuedReports = true, .replyLatency = 0.3, .newNodeOnRestart = true});
  hid.addReader();  // a neighbour on port 1-2
  const std::string path = hid.path(0);
  HidHandle h = open();
  EXPECT_EQ(hid.deviceLocation(h), "1-1");
  send(h, report({0x1B, 0x00}));
  std::uint8_t status = 0;
  const double sent = clock.peek();
  EXPECT_EQ(read(h, 2, &status).size(), 18u);
  EXPECT_GE(clock.peek() - sent, 0.3);  // not before its latency
  send(h, report({0x1B, 0x01}));
  hid.Close(h);
  // The late reply is still there for the next holder of the device.
  h = open();
  const std::vector<std::uint8_t> late = read(h, 1, &status);
  ASSERT_EQ(late.size(), 9u);
  EXPECT_EQ(late[2], 0x01);

  const auto& e = kEraseCommand;
  send(h, report({e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]}));
  send(h, report({e[8], e[9], e[10], e[11], e[12]}));
  clock.advance(hid.reader(0).rebootSeconds());
  // The loader is a new node, listed after the neighbour, on the same port chain.
  EXPECT_NE(hid.path(0), path);
  ASSERT_EQ(hid.GetNumHidDevices(kVid, kPid), 2u);
  EXPECT_EQ(hid.locationAt(0), "1-2");
  EXPECT_EQ(hid.locationAt(1), "1-1");
  EXPECT_EQ(read(h, 1, &status).size(), 0u);
  EXPECT_EQ(status, hid_status::kReadError);

  // A filter on the old path follows the reader to its new node.
  SimHidLibrary pinned{clock};
  pinned.addReader({.newNodeOnRestart = true});
  pinned.addReader();
  // setOnlyPath counts 1 reader of 2, and still 1, at 1-1, after unplug and replug.
  pinned.setOnlyPath(pinned.path(0));
  EXPECT_EQ(pinned.GetNumHidDevices(kVid, kPid), 1u);
  pinned.reader(0).unplug();
  pinned.reader(0).replug();
  EXPECT_EQ(pinned.GetNumHidDevices(kVid, kPid), 1u);
  EXPECT_EQ(pinned.locationAt(0), "1-1");
}

// Once the second erase report is accepted, the reader is gone: the count is 0, Open fails and the
// old handle refuses sends. After the 2 s reboot, only a fresh open reaches the loader.
TEST_F(SimHidTest, EraseTakesTheReaderOffTheBusUntilItsLoaderIsUp) {
  ReaderModel& reader = hid.addReader();
  reader.setRebootSeconds(2.0);
  const HidHandle h = open();
  const auto& e = kEraseCommand;
  send(h, report({e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]}));
  EXPECT_EQ(send(h, report({e[8], e[9], e[10], e[11], e[12]})), 0);
  EXPECT_EQ(hid.GetNumHidDevices(kVid, kPid), 0u);
  HidHandle again = 0;
  EXPECT_NE(hid.Open(again, 0, kVid, kPid, 0), 0);
  EXPECT_EQ(send(h, report({0x1B, 0x00})), hid_status::kFailed);

  clock.advance(2.0);
  EXPECT_EQ(hid.GetNumHidDevices(kVid, kPid), 1u);
  // The old handle stays stale; a new open talks to the loader.
  EXPECT_EQ(send(h, report({0x1B, 0x00})), hid_status::kFailed);
  hid.Close(h);
  again = open();
  send(again, report({0x1B, 0x00}));
  EXPECT_EQ(read(again, 2).size(), 18u);
  send(again, report({0x1B, 0xA8}));
  const std::vector<std::uint8_t> answer = read(again, 1);
  // The expected bytes carry an explicit length of 9 because they begin with a zero byte, which
  // would end a plain C string.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(answer.data()), answer.size()),
            QByteArray("\x00\x1B\xA8JP-USB", 9));
}

// touch types the touch text converted from Latin-1 to UTF-8, remove types the on-remove text set
// here, and an unplugged reader types nothing.
TEST_F(SimHidTest, TypesTheButtonOnlyWhileItsProgramRuns) {
  ReaderModel& reader = hid.addReader();
  reader.settings().setText(ReaderSettings::kOnRemoveLength, bytesOf("R"));
  EXPECT_EQ(hid.touch(0), latin1ToUtf8(reader.touchText()));
  EXPECT_EQ(hid.remove(0), "R");
  reader.unplug();
  EXPECT_TRUE(hid.touch(0).empty());
}

}  // namespace
}  // namespace mv4700
