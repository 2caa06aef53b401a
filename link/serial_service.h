#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "seams/text.h"

namespace mv4700 {

// The COM slots a search walks, COM1..COM16.
inline constexpr int kComSlots = 16;

// The serial-port operations the tool uses, after the classic comm control.
// A failing operation never throws: it records a failure number (0 = none, the
// others in serial_failures.h), the last one wins, and the caller reads it with
// lastError() after its exchange.
class SerialService {
 public:
  virtual ~SerialService() = default;

  virtual void setCommPort(int port) = 0;  // 1..16, before opening
  virtual int commPort() const = 0;
  // "9600,n,8,1"; applies at once if open
  virtual void setSettings(const std::string& settings) = 0;
  virtual std::string settings() const = 0;
  virtual void setInputMode(int mode) = 0;  // 1: raw bytes
  virtual int inBufferCount() = 0;
  virtual void clearInBuffer() = 0;   // InBufferCount = 0
  virtual void clearOutBuffer() = 0;  // OutBufferCount = 0
  virtual void setPortOpen(bool open) = 0;
  virtual bool portOpen() const = 0;
  // Sends; returns when the bytes have left.
  virtual void output(std::span<const std::uint8_t> bytes) = 0;
  virtual Bytes input() = 0;  // take everything received
  // When exactly n bytes have been received, as inBufferCount() counts them:
  // moves them into `bytes`, which may hand its buffer to the port, and
  // returns true. Otherwise takes nothing. Short of n it may sleep until a
  // byte comes, for `waitSeconds` at most (this default sleeps as
  // inBufferCount() does).
  virtual bool takeExactly(int n, Bytes& bytes, double waitSeconds) {
    (void)waitSeconds;
    if (inBufferCount() != n) return false;
    bytes = input();
    return true;
  }

  // Raised on the window's thread whenever at least one byte has arrived.
  virtual void setReceiveHandler(std::function<void()> handler) = 0;
  // Raised on the window's thread when the open port's device went away
  // (unplugged, hung up). The port is closed by then, with the failure
  // recorded. A port that cannot tell never raises it.
  virtual void setLineLostHandler(std::function<void()> handler) { (void)handler; }

  virtual int lastError() const = 0;
  virtual void clearError() = 0;

  // Why the last open failed when access was refused, for the permission hint.
  virtual std::string lastOpenDenied() const { return {}; }
  // The device path the port is open on, for listing; empty when closed or unknown.
  virtual std::string openPath() const { return {}; }
};

}  // namespace mv4700
