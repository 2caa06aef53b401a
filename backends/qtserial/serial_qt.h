#pragma once

#include <QSerialPort>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backends/qtserial/low_latency.h"
#include "link/serial_service.h"

namespace mv4700 {

// The serial port over QSerialPort. COM slots map to device paths (see
// com_slots.h). The busy waits poll inBufferCount() without an event loop, so
// counting, reading and writing go straight to the port's descriptor, with the
// received bytes kept here like a driver's input buffer; the receive
// notification needs the event loop. A device that goes away (the line hangs
// up, reads fail or end) is noticed by the waits and by the event loop; the
// event loop then closes the port and raises the line-lost handler. Qt's
// types stay inside: the core sees std::string and Bytes.
class QtSerialService final : public SerialService {
 public:
  explicit QtSerialService(DriverSerialFlags& driverFlags = systemSerialFlags());
  ~QtSerialService() override;

  void setCommPort(int port) override { commPort_ = port; }
  int commPort() const override { return commPort_; }
  void setSettings(const std::string& settings) override;
  std::string settings() const override { return settings_; }
  void setInputMode(int mode) override { inputMode_ = mode; }
  int inBufferCount() override;
  void clearInBuffer() override;
  void clearOutBuffer() override;
  void setPortOpen(bool open) override;
  bool portOpen() const override { return port_.isOpen(); }
  void output(std::span<const std::uint8_t> bytes) override;
  Bytes input() override;
  bool takeExactly(int n, Bytes& bytes, double waitSeconds) override;
  void setReceiveHandler(std::function<void()> handler) override;
  void setLineLostHandler(std::function<void()> handler) override;
  int lastError() const override { return error_; }
  void clearError() override;
  // The last port that refused access; cleared when a port opens.
  std::string lastOpenDenied() const override { return denied_; }

  // The device path the port is open on (after symlinks); empty when closed.
  std::string openPath() const override { return port_.isOpen() ? openPath_ : std::string(); }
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
  void fail(QSerialPort::SerialPortError error);
  void failFromErrno(QSerialPort::SerialPortError otherwise);
  void takeFromPort();
  // inBufferCount(), sleeping `longest` at most until a byte comes.
  int countWaiting(const timespec& longest);
  // Reads what the driver holds; `known` when poll() already said there is some.
  void readWaiting(bool known = false);
  // After the port reported a read failure in the event loop: is the line still there?
  void checkLine();
  // The device went away: waits stop asking the line, and the event loop
  // closes this opening of the port.
  void lineLost();
  void closeLostLine(int opening);

  QSerialPort port_;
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
  Bytes received_;  // read from the driver, not yet taken by input()
  LowLatency lowLatency_;
  int opening_ = 0;  // counts the opens, so a late notice never closes a later opening
  bool lost_ = false;
};

}  // namespace mv4700
