/*
 * Implements the serial service over Module.mvTransports.serial, which holds the received bytes on
 * the JavaScript side. Opening passes the COM slot and the baud rate, and open_ records whether it
 * succeeded. Reads and writes check open_ first and fail with kNotOpen when the port is closed. A
 * negative wait answer, a write on a lost line, or a line-lost notice closes the port and records
 * kLineLost.
 */
#include "backends/webserial/web_serial.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "link/serial_failures.h"
#include "seams/text.h"

namespace mv4700 {
namespace {

namespace f = serial_failure;

// The transport's answers to an open, as numbers.
constexpr int kOpenOk = 0, kOpenAbsent = 1, kOpenBusy = 2, kOpenFailed = 3;

// clang-format off
EM_ASYNC_JS(int, js_serial_open, (int slot, int baud), {
  return await Module.mvTransports.serial.open(slot, baud);
});
EM_ASYNC_JS(void, js_serial_close, (), {
  await Module.mvTransports.serial.close();
});
EM_JS(int, js_serial_write, (const std::uint8_t* data, int length), {
  return Module.mvTransports.serial.write(HEAPU8.slice(data, data + length)) ? 1 : 0;
});
EM_ASYNC_JS(int, js_serial_wait, (int n, int milliseconds), {
  return await Module.mvTransports.serial.waitFor(n, milliseconds);
});
EM_JS(int, js_serial_held, (), {
  return Module.mvTransports.serial.held();
});
EM_JS(void, js_serial_take, (std::uint8_t* into, int length), {
  HEAPU8.set(Module.mvTransports.serial.take(length), into);
});
EM_JS(void, js_serial_discard, (), {
  Module.mvTransports.serial.discard();
});
EM_JS(int, js_serial_lost, (), {
  return Module.mvTransports.serial.lost() ? 1 : 0;
});
// clang-format on

int baudOf(const std::string& settings) {
  // Only the baud field before the first comma is read, so "9600,n,8,1" gives 9600. Text that does
  // not parse gives 0, which setPortOpen refuses.
  return parseInt(settings.substr(0, settings.find(','))).value_or(0);
}

}  // namespace

void WebSerialService::setSettings(const std::string& settings) {
  settings_ = settings;
  // While the port is closed, new settings take effect at the next open.
  if (!open_) return;
  // A WebSerial port takes its speed when opened: closed and opened again.
  js_serial_close();
  open_ = false;
  // If the reopen fails, the port stays closed and setPortOpen records the failure.
  setPortOpen(true);
}

void WebSerialService::setPortOpen(bool open) {
  if (!open) {
    if (open_) js_serial_close();
    open_ = false;
    return;
  }
  if (open_) return;
  const int baud = baudOf(settings_);
  if (baud <= 0) return fail(f::kUnsupported);
  // The refusal is cleared so that denied_ names only this open's slot.
  denied_.clear();
  switch (js_serial_open(commPort_, baud)) {
    case kOpenOk:
      open_ = true;
      return;
    case kOpenAbsent:
      return fail(f::kDeviceNotFound);
    case kOpenBusy:
      // A busy port is reported as a permission failure, and its COM name is kept in denied_.
      denied_ = "COM" + std::to_string(commPort_);
      return fail(f::kPermission);
    case kOpenFailed:
    default:
      return fail(f::kOpen);
  }
}

std::string WebSerialService::openPath() const {
  return open_ ? "COM" + std::to_string(commPort_) : std::string();
}

void WebSerialService::closeLost() {
  js_serial_close();
  open_ = false;
  fail(f::kLineLost);
}

int WebSerialService::waitFor(int n, double seconds) {
  if (!open_) return 0;
  // Seconds round up to whole milliseconds, so 0.0004 s waits 1 ms. Negative waits become 0.
  const int ms = std::max(0, static_cast<int>(std::ceil(seconds * 1000)));
  const int held = js_serial_wait(n, ms);
  // A negative count means the line went away. The port is closed here and the negative count is
  // returned, which inBufferCount clamps to 0.
  if (held < 0) closeLost();
  return held;
}

int WebSerialService::inBufferCount() {
  // The callers poll in a tight loop: a short wait for a byte answers as
  // fast and gives the browser its turn.
  return std::max(0, waitFor(1, 0.001));
}

void WebSerialService::clearInBuffer() {
  if (open_) js_serial_discard();
}

void WebSerialService::output(std::span<const std::uint8_t> bytes) {
  if (!open_) return fail(f::kNotOpen);
  if (js_serial_write(bytes.data(), static_cast<int>(bytes.size())) == 0) {
    // A failed write on a lost line closes the port as a lost line rather than recording a plain
    // write failure.
    if (js_serial_lost() != 0) return closeLost();
    fail(f::kWrite);
  }
}

Bytes WebSerialService::input() {
  if (!open_) {
    fail(f::kNotOpen);
    return {};
  }
  // The buffer is sized from the transport's held count before take fills it.
  Bytes bytes(static_cast<std::size_t>(js_serial_held()));
  if (!bytes.empty()) js_serial_take(bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

bool WebSerialService::takeExactly(int n, Bytes& bytes, double waitSeconds) {
  if (!open_) {
    if (n != 0) {
      // Nothing will come: the wait is slept out rather than asked again at once.
      emscripten_sleep(static_cast<unsigned>(std::max(0.0, waitSeconds * 1000)));
      return false;
    }
    bytes = input();
    return true;
  }
  // The wait is skipped when exactly n bytes are already held. After the wait, more or fewer than
  // n means failure, and the bytes stay held.
  if (js_serial_held() != n) waitFor(n, waitSeconds);
  // open_ is checked again because the wait may have closed a lost line.
  if (!open_ || js_serial_held() != n) return false;
  bytes = input();
  return true;
}

void WebSerialService::notifyReceived() {
  if (open_ && received_) received_();
}

void WebSerialService::notifyLineLost() {
  // The notice is ignored when the port is already closed, including when a wait has already
  // closed the lost line, so the handler is not raised then.
  if (!open_) return;
  closeLost();
  if (lost_) lost_();
}

}  // namespace mv4700
