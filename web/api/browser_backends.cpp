/*
 * Backs the page's commands with the browser's own devices (WebHID, WebSerial and the page clock),
 * and between commands turns the JavaScript serial transport's held bytes and lost line into the
 * port's notifications.
 */
#include <emscripten.h>

#include "backends/webhid/web_hid.h"
#include "backends/webserial/web_serial.h"
#include "web/api/browser_clock.h"
#include "web/api/page_backends.h"

namespace mv4700::web {
namespace {

// clang-format off
EM_JS(int, js_serial_line_lost, (), {
  return Module.mvTransports.serial.lost() ? 1 : 0;
});
EM_JS(int, js_serial_has_bytes, (), {
  return Module.mvTransports.serial.held() > 0 ? 1 : 0;
});
// clang-format on

class BrowserBackends final : public PageBackends {
 public:
  HidLibrary& hid() override { return hid_; }
  SerialService& serial() override { return serial_; }
  Clock& clock() override { return clock_; }
  void poll() override {
    // A closed port gets neither notice; waiting bytes are announced before a loss, so their
    // handler runs first.
    if (!serial_.portOpen()) return;
    if (js_serial_has_bytes() != 0) serial_.notifyReceived();
    if (js_serial_line_lost() != 0) serial_.notifyLineLost();
  }
  std::string emulator(const std::string&) override { return {}; }

 private:
  BrowserClock clock_;
  WebHidLibrary hid_;
  WebSerialService serial_;
};

}  // namespace

std::unique_ptr<PageBackends> makePageBackends(int mode, int) {
  // This build serves only mode 0, and the slot is ignored.
  if (mode != 0) return nullptr;
  return std::make_unique<BrowserBackends>();
}

}  // namespace mv4700::web
