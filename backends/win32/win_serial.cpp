#include "backends/win32/win_serial.h"

#include <windows.h>

#include <utility>

#include "link/line_settings_text.h"
#include "link/serial_failures.h"

namespace mv4700 {

namespace f = serial_failure;

namespace {

constexpr DWORD kWriteTimeoutMs = 2000;
constexpr DWORD kIdleWaitMs = 1;
// Beyond the driver's own time-out, how long the program waits for it
// before it cancels the operation itself.
constexpr DWORD kGraceMs = 500;

}  // namespace

int serialOpenFailure(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME:
      return f::kDeviceNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:  // another program holds it
      return f::kPermission;
    default:
      return f::kOpen;
  }
}

namespace {

DWORD millisecondsOf(double seconds) {
  if (!(seconds > 0.001)) return kIdleWaitMs;
  return seconds > 3600 ? 3600 * 1000 : static_cast<DWORD>(seconds * 1000.0 + 0.5);
}

// An overlapped operation's end, waited for `milliseconds` and then
// cancelled. The count moved; false with the error when it failed. A read
// that timed out ends with 0 bytes on Windows and with ERROR_TIMEOUT (1460)
// under wine: both are a time-out, not an error.
bool finish(HANDLE port, OVERLAPPED& overlapped, DWORD milliseconds, DWORD& moved, DWORD& error) {
  if (WaitForSingleObject(overlapped.hEvent, milliseconds + kGraceMs) != WAIT_OBJECT_0)
    CancelIo(port);
  if (GetOverlappedResult(port, &overlapped, &moved, TRUE)) return true;
  error = GetLastError();
  return error == ERROR_TIMEOUT || error == ERROR_OPERATION_ABORTED;
}

// One overlapped read or write of `count` bytes on the port's event, ended
// as finish() ends it. False when the port failed.
bool overlappedTransfer(HANDLE port, HANDLE event, bool write, void* data, DWORD count,
                        DWORD milliseconds, DWORD& moved) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = event;
  ResetEvent(event);
  DWORD error = 0;
  const BOOL started = write ? WriteFile(port, data, count, &moved, &overlapped)
                             : ReadFile(port, data, count, &moved, &overlapped);
  return started || (GetLastError() == ERROR_IO_PENDING &&
                     finish(port, overlapped, milliseconds, moved, error));
}

}  // namespace

std::string comPortPath(int slot) {
  return "\\\\.\\COM" + std::to_string(slot);
}

std::string devicePathOf(const std::string& name) {
  if (name.rfind("\\\\", 0) == 0) return name;
  return "\\\\.\\" + name;
}

WinSerialService::WinSerialService() = default;

WinSerialService::~WinSerialService() {
  handler_ = nullptr;
  close();
}

void WinSerialService::setSettings(const std::string& settings) {
  settings_ = settings;
  if (handle_) applySettings();
}

bool WinSerialService::applySettings() {
  const std::optional<LineSettingsText> settings = parseLineSettingsText(settings_);
  if (!settings) {
    fail(f::kUnsupported);
    return false;
  }
  if (!handle_) return true;  // checked now, applied at the open
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(handle_, &dcb)) {
    fail(f::kUnsupported);
    return false;
  }
  dcb.BaudRate = static_cast<DWORD>(settings->baud);
  dcb.ByteSize = static_cast<BYTE>(settings->dataBits);
  dcb.StopBits = settings->stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  switch (settings->parity) {
    case 'E':
      dcb.Parity = EVENPARITY;
      break;
    case 'O':
      dcb.Parity = ODDPARITY;
      break;
    case 'M':
      dcb.Parity = MARKPARITY;
      break;
    case 'S':
      dcb.Parity = SPACEPARITY;
      break;
    default:
      dcb.Parity = NOPARITY;
      break;
  }
  dcb.fBinary = TRUE;
  dcb.fParity = dcb.Parity != NOPARITY;
  // Raw bytes, no flow control, DTR and RTS up as a terminal program has them.
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
  if (!SetCommState(handle_, &dcb)) {
    fail(f::kUnsupported);
    return false;
  }
  return true;
}

bool WinSerialService::applyReadWait(unsigned long milliseconds) {
  if (milliseconds == readWait_) return true;
  // A read of one byte ends with that byte or after the total time-out. An
  // interval time-out of MAXDWORD would say "whatever is there", but under
  // wine it never ends an overlapped read.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = 0;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = milliseconds;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = kWriteTimeoutMs;
  if (!SetCommTimeouts(handle_, &timeouts)) {
    lineLost();
    return false;
  }
  readWait_ = milliseconds;
  return true;
}

void WinSerialService::setPortOpen(bool open) {
  if (!open) return close();
  if (!handle_) this->open();
}

void WinSerialService::close() {
  if (handle_) {
    CancelIo(handle_);
    CloseHandle(handle_);
    handle_ = nullptr;
  }
  if (event_) {
    CloseHandle(event_);
    event_ = nullptr;
  }
  received_.clear();
  readWait_ = 0;
  lost_ = false;
}

void WinSerialService::open() {
  std::string path;
  if (onlyPort_)
    path = commPort_ == onlySlot_ ? devicePathOf(*onlyPort_) : std::string();
  else if (commPort_ >= 1 && commPort_ <= kComSlots)
    path = comPortPath(commPort_);
  if (path.empty()) return fail(f::kDeviceNotFound);
  if (!applySettings()) return;

  // Share mode 0: no other program may open the port while this one has it.
  const HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (port == INVALID_HANDLE_VALUE) return fail(serialOpenFailure(GetLastError()));
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!event) {
    CloseHandle(port);
    return fail(f::kOpen);
  }
  handle_ = port;
  event_ = event;
  lost_ = false;
  openPath_ = path;
  if (!applySettings() || !applyReadWait(kIdleWaitMs)) {
    close();
    fail(f::kUnsupported);
    return;
  }
  // Bytes left from before the open belong to no exchange.
  PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
  received_.clear();
}

void WinSerialService::lineLost() {
  fail(f::kLineLost);
  lost_ = true;
}

void WinSerialService::readQueued() {
  if (!handle_ || lost_) return;
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(handle_, &errors, &status)) return lineLost();
  if (status.cbInQue == 0) return;
  const std::size_t before = received_.size();
  received_.resize(before + status.cbInQue);
  DWORD got = 0;
  const bool ok = overlappedTransfer(handle_, event_, false, received_.data() + before,
                                     status.cbInQue, readWait_, got);
  received_.resize(before + got);
  if (!ok) lineLost();
}

void WinSerialService::waitForBytes(unsigned long milliseconds) {
  if (!handle_) return;
  if (lost_) {
    // Nothing will come: sleep out the wait rather than be asked again at once.
    Sleep(milliseconds);
    return;
  }
  const std::size_t before = received_.size();
  readQueued();
  if (received_.size() > before || lost_ || !applyReadWait(milliseconds)) return;
  std::uint8_t first = 0;
  DWORD got = 0;
  if (!overlappedTransfer(handle_, event_, false, &first, 1, milliseconds, got)) return lineLost();
  if (got == 0) return;  // the time-out
  received_.push_back(first);
  readQueued();
}

int WinSerialService::inBufferCount() {
  // The callers poll in a tight loop: each question waits a little for a byte.
  if (!handle_) return 0;
  waitForBytes(kIdleWaitMs);
  return static_cast<int>(received_.size());
}

void WinSerialService::clearInBuffer() {
  received_.clear();
  if (handle_) PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR);
}

void WinSerialService::clearOutBuffer() {
  if (handle_) PurgeComm(handle_, PURGE_TXABORT | PURGE_TXCLEAR);
}

void WinSerialService::output(std::span<const std::uint8_t> bytes) {
  if (!handle_) return fail(f::kNotOpen);
  if (lost_) return fail(f::kLineLost);
  if (bytes.empty()) return;
  DWORD sent = 0;
  // WriteFile only reads the bytes; the shared transfer takes a plain pointer.
  void* data = const_cast<std::uint8_t*>(bytes.data());
  if (!overlappedTransfer(handle_, event_, true, data, static_cast<DWORD>(bytes.size()),
                          kWriteTimeoutMs, sent))
    return lineLost();
  if (sent < bytes.size()) fail(f::kTimeout);  // the line would not take them
}

bool WinSerialService::takeExactly(int n, Bytes& bytes, double waitSeconds) {
  if (!handle_) {
    if (n != 0) {
      Sleep(millisecondsOf(waitSeconds));
      return false;
    }
    bytes = input();  // records the closed port
    return true;
  }
  // One wait for the whole of it, ended by the first byte.
  if (static_cast<int>(received_.size()) != n) waitForBytes(millisecondsOf(waitSeconds));
  if (static_cast<int>(received_.size()) != n) return false;
  bytes.swap(received_);
  received_.clear();
  return true;
}

Bytes WinSerialService::input() {
  if (!handle_) {
    fail(f::kNotOpen);
    return {};
  }
  readQueued();
  return std::exchange(received_, {});
}

}  // namespace mv4700
