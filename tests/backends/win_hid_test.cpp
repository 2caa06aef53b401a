// The Windows HID library against a stand-in of the SetupAPI and hid.dll
// calls it makes: no reader reaches this machine's wine.
#include "backends/win32/win_hid.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mv4700 {
namespace {

using win32::HidCalls;
using win32::HidInterfaceInfo;
using win32::HidIo;

// One interface the stand-in lists, with what its driver holds and does.
struct StandInDevice {
  HidInterfaceInfo info;
  std::uint16_t inputLength = 9;
  std::uint16_t outputLength = 9;
  bool refusesAccess = false;
  std::deque<std::array<std::uint8_t, 9>> reports;  // waiting input reports
  bool goneAfterReports = false;                    // unplugged once they are read
  std::vector<std::vector<std::uint8_t>> written;
  std::vector<int> readWaits;  // the time-out of each read, in ms
  bool writeTimesOut = false;
};

class StandInHid final : public HidCalls {
 public:
  explicit StandInHid(std::vector<StandInDevice>& devices) : devices_(devices) {}

  std::vector<HidInterfaceInfo> interfaces() override {
    std::vector<HidInterfaceInfo> all;
    for (const StandInDevice& d : devices_) all.push_back(d.info);
    return all;
  }
  Handle open(const std::string& path, bool& denied) override {
    for (StandInDevice& d : devices_) {
      if (d.info.path != path) continue;
      denied = d.refusesAccess;
      return d.refusesAccess ? nullptr : &d;
    }
    denied = false;
    return nullptr;
  }
  bool reportLengths(Handle device, std::uint16_t& input, std::uint16_t& output) override {
    input = of(device).inputLength;
    output = of(device).outputLength;
    return true;
  }
  HidIo write(Handle device, const std::uint8_t* report, std::size_t size, int) override {
    if (of(device).writeTimesOut) return HidIo::TimedOut;
    of(device).written.emplace_back(report, report + size);
    return HidIo::Done;
  }
  HidIo read(Handle device, std::uint8_t* report, std::size_t size, int milliseconds) override {
    StandInDevice& d = of(device);
    d.readWaits.push_back(milliseconds);
    if (d.reports.empty()) return d.goneAfterReports ? HidIo::Gone : HidIo::TimedOut;
    std::copy_n(d.reports.front().begin(), size, report);
    d.reports.pop_front();
    return HidIo::Done;
  }
  void flush(Handle device) override { of(device).reports.clear(); }
  void close(Handle) override {}

 private:
  static StandInDevice& of(Handle device) { return *static_cast<StandInDevice*>(device); }
  std::vector<StandInDevice>& devices_;
};

StandInDevice reader(const std::string& path, const std::string& location) {
  StandInDevice d;
  d.info = {path, kReaderVendorId, kReaderProductId, location, false};
  return d;
}

struct Bench {
  std::vector<StandInDevice> devices;
  WinHidLibrary hid{std::make_unique<StandInHid>(devices)};
};

constexpr std::array<std::uint8_t, 9> kReply{0x00, 0x1B, 0x00, 0x07, '4', '7', '0', '0', 'I'};

// Other HID devices are present (wine lists two of its own, vendor 0x845E;
// a PC has keyboards and mice): only the reader's interfaces count, its
// keyboard collection does not open, and its own does, with the lengths the
// device declares (a wrong one reaches the core, which refuses it).
TEST(WinHidLibrary, CountsOnlyTheReadersAndOpensItsOwnCollection) {
  Bench b;
  StandInDevice wine;
  wine.info = {"\\\\?\\hid#vid_845e&pid_0001", 0x845E, 0x0001, "", false};
  StandInDevice keyboard = reader("\\\\?\\hid#vid_10c4&pid_84b7&mi_00#kbd", "loc-A");
  keyboard.info.keyboardOrMouse = true;
  StandInDevice own = reader("\\\\?\\hid#vid_10c4&pid_84b7&mi_01#own", "loc-A");
  own.inputLength = 65;
  StandInDevice other = wine;
  other.info = {"\\\\?\\hid#vid_10c4&pid_0001", kReaderVendorId, 0x0001, "loc-B", false};
  b.devices = {wine, keyboard, own, other};

  ASSERT_EQ(b.hid.GetNumHidDevices(kReaderVendorId, kReaderProductId), 2u);
  HidHandle handle = 0;
  EXPECT_NE(b.hid.Open(handle, 0, kReaderVendorId, kReaderProductId, 0), hid_status::kOk);
  EXPECT_EQ(handle, 0u);
  ASSERT_EQ(b.hid.Open(handle, 1, kReaderVendorId, kReaderProductId, 0), hid_status::kOk);
  EXPECT_EQ(b.hid.GetInputReportBufferLength(handle), 65);
  EXPECT_EQ(b.hid.GetOutputReportBufferLength(handle), 9);
  EXPECT_EQ(b.hid.devicePath(handle), own.info.path);
  EXPECT_EQ(b.hid.deviceLocation(handle), "loc-A");
  EXPECT_EQ(b.hid.Close(handle), hid_status::kOk);
  EXPECT_NE(b.hid.Close(handle), hid_status::kOk);
  EXPECT_NE(b.hid.Open(handle, 2, kReaderVendorId, kReaderProductId, 0), hid_status::kOk);
}

// Windows keeps the rules: a reader it refuses is named for the hint.
TEST(WinHidLibrary, ARefusedOpenIsNamed) {
  Bench b;
  b.devices = {reader("\\\\?\\hid#held", "loc-A")};
  b.devices[0].refusesAccess = true;
  ASSERT_EQ(b.hid.GetNumHidDevices(kReaderVendorId, kReaderProductId), 1u);
  HidHandle handle = 0;
  EXPECT_NE(b.hid.Open(handle, 0, kReaderVendorId, kReaderProductId, 0), hid_status::kOk);
  EXPECT_EQ(b.hid.lastOpenDenied(), "\\\\?\\hid#held");
  b.hid.GetNumHidDevices(kReaderVendorId, kReaderProductId);
  EXPECT_EQ(b.hid.lastOpenDenied(), "");
}

// A read asks for n reports and waits one second in all: what came by then
// is returned with the short-read status; an unplug mid-read is an error at
// once, with the reports that came before it.
TEST(WinHidLibrary, ReadsWithinOneSecondAndTellsAnUnplug) {
  struct Case {
    int waiting;
    bool gone;
    std::uint8_t status;
    std::uint32_t bytes;
  };
  for (const Case c :
       {Case{3, false, hid_status::kOk, 27}, Case{2, false, hid_status::kShortRead, 18},
        Case{1, true, hid_status::kReadError, 9}, Case{0, true, hid_status::kReadError, 0}}) {
    Bench b;
    b.devices = {reader("\\\\?\\hid#r", "loc-A")};
    for (int i = 0; i < c.waiting; ++i) b.devices[0].reports.push_back(kReply);
    b.devices[0].goneAfterReports = c.gone;
    ASSERT_EQ(b.hid.GetNumHidDevices(kReaderVendorId, kReaderProductId), 1u);
    HidHandle handle = 0;
    ASSERT_EQ(b.hid.Open(handle, 0, kReaderVendorId, kReaderProductId, 0), hid_status::kOk);

    std::array<std::uint8_t, 27> buffer{};
    std::uint32_t returned = 0;
    EXPECT_EQ(b.hid.GetInputReport_Interrupt(handle, buffer.data(), buffer.size(), 3, returned),
              c.status)
        << c.waiting;
    EXPECT_EQ(returned, c.bytes) << c.waiting;
    if (c.waiting > 0) {
      EXPECT_EQ(buffer[4], '4');
    }
    const std::vector<int>& waits = b.devices[0].readWaits;
    ASSERT_FALSE(waits.empty());
    for (const int ms : waits) EXPECT_LE(ms, 1000);
    EXPECT_GE(waits.front(), 900);
  }
}

// Output reports go out whole, id 0 first, padded to nine bytes; a write
// the device does not take in time fails.
TEST(WinHidLibrary, WritesWholeReportsAndFailsOnATimeOut) {
  Bench b;
  b.devices = {reader("\\\\?\\hid#r", "loc-A")};
  ASSERT_EQ(b.hid.GetNumHidDevices(kReaderVendorId, kReaderProductId), 1u);
  HidHandle handle = 0;
  ASSERT_EQ(b.hid.Open(handle, 0, kReaderVendorId, kReaderProductId, 0), hid_status::kOk);
  const std::uint8_t command[] = {0x00, 0x1B, 0x00};
  EXPECT_EQ(b.hid.SetOutputReport_Interrupt(handle, command, sizeof command), hid_status::kOk);
  ASSERT_EQ(b.devices[0].written.size(), 1u);
  EXPECT_EQ(b.devices[0].written[0], (std::vector<std::uint8_t>{0, 0x1B, 0, 0, 0, 0, 0, 0, 0}));
  b.devices[0].writeTimesOut = true;
  EXPECT_EQ(b.hid.SetOutputReport_Interrupt(handle, command, sizeof command), hid_status::kFailed);
}

// After the erase the reader comes back as its loader under a new path: the
// library told to use one reader follows it by where it is plugged in, and
// never takes the neighbour on another port.
TEST(WinHidLibrary, FollowsTheNamedReaderToItsNewPathAfterTheErase) {
  Bench b;
  b.devices = {reader("\\\\?\\hid#first", "PCIROOT(0)#USB(1)"),
               reader("\\\\?\\hid#second", "PCIROOT(0)#USB(2)")};
  b.hid.setOnlyPath("\\\\?\\hid#second");
  ASSERT_EQ(b.hid.GetNumHidDevices(kReaderVendorId, kReaderProductId), 1u);
  EXPECT_EQ(b.hid.locationAt(0), "PCIROOT(0)#USB(2)");

  b.devices = {reader("\\\\?\\hid#first", "PCIROOT(0)#USB(1)"),
               reader("\\\\?\\hid#loader", "PCIROOT(0)#USB(2)")};
  ASSERT_EQ(b.hid.GetNumHidDevices(kReaderVendorId, kReaderProductId), 1u);
  HidHandle handle = 0;
  ASSERT_EQ(b.hid.Open(handle, 0, kReaderVendorId, kReaderProductId, 0), hid_status::kOk);
  EXPECT_EQ(b.hid.devicePath(handle), "\\\\?\\hid#loader");
}

}  // namespace
}  // namespace mv4700
