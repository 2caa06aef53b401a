#include <nlohmann/json.hpp>

#include "seams/text.h"
#include "sim/sample_image.h"
#include "sim/sim_hid.h"
#include "sim/sim_serial.h"
#include "web/api/browser_clock.h"
#include "web/api/page_backends.h"

namespace mv4700::web {
namespace {

std::string hex(std::span<const std::uint8_t> bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

HidReport reportOf(std::string_view hexText) {
  HidReport report{};
  for (std::size_t k = 0; k < report.size() && 2 * k + 1 < hexText.size(); ++k)
    report[k] = static_cast<std::uint8_t>(parseInt(hexText.substr(2 * k, 2), 16).value_or(0));
  return report;
}

// One emulated 4700-01 at wire time on the page's clock: on USB (its serial
// slots empty), or on one COM slot at 9600 with no USB reader.
class EmulatedBackends final : public PageBackends {
 public:
  EmulatedBackends(bool usb, int slot) : usb_(usb), slot_(slot) {
    if (usb_) {
      hid_.addReader();
    } else {
      serial_.attachReader(slot_, ReaderModel::Kind::New, 9600);
    }
    // The core polls the port's count while it waits for a reply: each empty
    // count yields the page to the browser for a moment.
    serial_.setIdleSleep(0.001);
  }
  HidLibrary& hid() override { return hid_; }
  SerialService& serial() override { return serial_; }
  Clock& clock() override { return clock_; }
  void poll() override { serial_.pump(); }

  std::string emulator(const std::string& request) override {
    const std::string word = request.substr(0, request.find(' '));
    const std::string argument =
        request.find(' ') == std::string::npos ? "" : request.substr(request.find(' ') + 1);
    ReaderModel& r = reader();
    nlohmann::json answer = nlohmann::json::object();
    // The reader's USB side as a device, for a stand-in of the browser's
    // WebHID: a report to it ("hid-send HEX"), and what it has to say.
    if (word == "hid-send" || word == "hid-take") {
      if (word == "hid-send") r.receiveReport(reportOf(argument));
      nlohmann::json reports = nlohmann::json::array();
      while (auto report = r.takeReport()) reports.push_back(hex(*report));
      answer["reports"] = std::move(reports);
      answer["present"] = r.usbPresent();
      answer["restarts"] = r.restarts();
      return answer.dump();
    }
    if (word == "touch") {
      // On USB the reader types as a keyboard: the page types the text.
      if (usb_) {
        answer["typed"] = hid_.touch(0);
      } else {
        r.touch();
      }
    } else if (word == "unplug") {
      r.unplug();
    } else if (word == "replug") {
      r.replug();
    } else if (word == "unplug-after-frames") {
      r.faults().unplugAfterLoaderFrames = parseInt(argument).value_or(-1);
    } else if (word == "version") {
      r.setVersionText(argument);
    } else if (word == "sample-image") {
      // A program image of the length asked for, for a flash to try; its
      // version text as a reader reports one, which a serial reply must be
      // long enough to carry.
      answer["image"] =
          hex(makeSampleImage(parseInt(argument).value_or(4096), "4700-01 Firmware V3.00"));
    }
    answer["usb"] = usb_;
    answer["mode"] = static_cast<int>(r.mode());
    answer["version"] = r.versionText();
    answer["settings"] = hex(r.settings().toBytes());
    answer["stored"] = hex(r.storedImage());
    answer["sentBytes"] =
        usb_ ? hid_.sentReports(0).size() * kReportLength : serial_.sentBytes(slot_).size();
    return answer.dump();
  }

 private:
  ReaderModel& reader() { return usb_ ? hid_.reader(0) : *serial_.reader(slot_); }

  bool usb_;
  int slot_;
  BrowserClock clock_;
  SimHidLibrary hid_{clock_};
  SimSerialService serial_{clock_};
};

}  // namespace

std::unique_ptr<PageBackends> makePageBackends(int mode, int slot) {
  if (mode != 1 && mode != 2) return nullptr;
  if (slot < 1 || slot > 16) slot = 1;
  return std::make_unique<EmulatedBackends>(mode == 1, slot);
}

}  // namespace mv4700::web
