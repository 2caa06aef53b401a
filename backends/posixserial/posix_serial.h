#pragma once

#include <termios.h>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/posixserial/line_watch.h"
#include "backends/posixserial/low_latency.h"
#include "link/serial_service.h"

namespace mv4700 {

// The serial port on a POSIX terminal (termios). COM slots map to device
// paths (see com_slots.h). The busy waits poll inBufferCount() without an
// event loop, so counting, reading and writing go straight to the
// descriptor, with the received bytes kept here like a driver's input
// buffer. A device that goes away (the line hangs up, reads fail or end) is
// noticed by the waits and, when a line watch is given, by its event loop,
// which then closes the port and raises the line-lost handler. The receive
// and line-lost notifications need the watch; it is made the first time a
// handler is set, on the thread that sets it.
class PosixSerialService final : public SerialService {
 public:
  using WatchMaker = std::function<std::unique_ptr<LineWatch>()>;

  explicit PosixSerialService(WatchMaker makeWatch = {},
                              DriverSerialFlags& driverFlags = systemSerialFlags());
  ~PosixSerialService() override;
  PosixSerialService(const PosixSerialService&) = delete;
  PosixSerialService& operator=(const PosixSerialService&) = delete;

  void setCommPort(int port) override { commPort_ = port; }
  int commPort() const override { return commPort_; }
  void setSettings(const std::string& settings) override;
  std::string settings() const override { return settings_; }
  void setInputMode(int mode) override { inputMode_ = mode; }
  int inBufferCount() override;
  void clearInBuffer() override;
  void clearOutBuffer() override;
  void setPortOpen(bool open) override;
  bool portOpen() const override { return fd_ >= 0; }
  void output(std::span<const std::uint8_t> bytes) override;
  Bytes input() override;
  bool takeExactly(int n, Bytes& bytes, double waitSeconds) override;
  void setReceiveHandler(std::function<void()> handler) override;
  void setLineLostHandler(std::function<void()> handler) override;
  int lastError() const override { return error_; }
  void clearError() override { error_ = 0; }
  // The last port that refused access; cleared when a port opens.
  std::string lastOpenDenied() const override { return denied_; }

  // The device path the port is open on (after symlinks); empty when closed.
  std::string openPath() const override { return fd_ >= 0 ? openPath_ : std::string(); }
  // COM `slot` (1 unless told) is this port and no other slot is used, in
  // place of MV4700_COM_PORTS and the system's ports (a front end told to use
  // one port, a bench reader found there). The path is taken whole, commas
  // and blanks included.
  void setOnlyPort(const std::string& path, int slot = 1) {
    onlyPort_ = path;
    onlySlot_ = slot;
  }

 private:
  void open();
  void close();
  bool applySettings();
  void fail(int failure) { error_ = failure; }
  void failFromErrno(int otherwise);
  // inBufferCount(), sleeping `longest` at most until a byte comes.
  int countWaiting(const timespec& longest);
  // Reads what the driver holds; `known` when poll() already said there is some.
  void readWaiting(bool known = false);
  // The watch saw the descriptor readable: bytes, or a line that went away.
  void lineReadable();
  // The device went away: waits stop asking the line, and the watch's loop
  // closes this opening of the port.
  void lineLost();
  void closeLostLine(int opening);
  void watchIfNeeded();

  int fd_ = -1;
  std::optional<termios> before_;  // the line's attributes at the open, put back at the close
  int commPort_ = 1;
  std::string settings_ = "9600,n,8,1";
  int inputMode_ = 0;
  int error_ = 0;
  std::string denied_;
  std::string openPath_;
  std::optional<std::string> onlyPort_;
  int onlySlot_ = 1;
  std::optional<std::vector<std::string>> systemPorts_;  // as listed at the last open of COM1
  std::function<void()> handler_;
  std::function<void()> lostHandler_;
  WatchMaker makeWatch_;
  std::unique_ptr<LineWatch> watch_;
  Bytes received_;  // read from the driver, not yet taken by input()
  LowLatency lowLatency_;
  int opening_ = 0;  // counts the opens, so a late notice never closes a later opening
  bool lost_ = false;
};

}  // namespace mv4700
