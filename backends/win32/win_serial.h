#pragma once

#include <functional>
#include <optional>
#include <string>

#include "link/serial_service.h"

namespace mv4700 {

// The serial port on Windows: COM slot n is COMn (\\.\COMn), opened for this
// program alone, 8N1 and the rest of the settings text through the comm
// state. Every wait is one overlapped read of a single byte that the driver
// ends after a total time-out (the wait's length), so the port sleeps until
// a byte comes; what else is queued is then read at once. An error on a
// read or a write means the device went away (an unplugged adapter): the
// failure is the lost line's, waits stop asking the port, and the command
// closes it. mv4700 has no event loop: the port raises no notifications.
class WinSerialService final : public SerialService {
 public:
  WinSerialService();
  ~WinSerialService() override;
  WinSerialService(const WinSerialService&) = delete;
  WinSerialService& operator=(const WinSerialService&) = delete;

  void setCommPort(int port) override { commPort_ = port; }
  int commPort() const override { return commPort_; }
  void setSettings(const std::string& settings) override;
  std::string settings() const override { return settings_; }
  void setInputMode(int mode) override { inputMode_ = mode; }
  int inBufferCount() override;
  void clearInBuffer() override;
  void clearOutBuffer() override;
  void setPortOpen(bool open) override;
  bool portOpen() const override { return handle_ != nullptr; }
  void output(std::span<const std::uint8_t> bytes) override;
  Bytes input() override;
  bool takeExactly(int n, Bytes& bytes, double waitSeconds) override;
  void setReceiveHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
  int lastError() const override { return error_; }
  void clearError() override { error_ = 0; }
  std::string openPath() const override { return handle_ ? openPath_ : std::string(); }

  // COM `slot` (1 unless told) is this port ("COM3" or "\\.\COM3") and no
  // other slot is used.
  void setOnlyPort(const std::string& path, int slot = 1) {
    onlyPort_ = path;
    onlySlot_ = slot;
  }

 private:
  void open();
  void close();
  bool applySettings();
  bool applyReadWait(unsigned long milliseconds);
  void fail(int failure) { error_ = failure; }
  void lineLost();
  // Reads what the driver holds without waiting.
  void readQueued();
  // Takes what is queued; when nothing new is, waits up to `milliseconds`
  // for the next byte and takes what came with it.
  void waitForBytes(unsigned long milliseconds);

  void* handle_ = nullptr;
  void* event_ = nullptr;  // the overlapped operations' event
  int commPort_ = 1;
  std::string settings_ = "9600,n,8,1";
  int inputMode_ = 0;
  int error_ = 0;
  std::string openPath_;
  std::optional<std::string> onlyPort_;
  int onlySlot_ = 1;
  std::function<void()> handler_;
  Bytes received_;
  unsigned long readWait_ = 0;  // the read time-out the port holds now
  bool lost_ = false;
};

// "\\.\COMn" for COM slot n; a name given whole ("COM12", "\\.\COM12") in
// the form CreateFile takes for every port number.
std::string comPortPath(int slot);
std::string devicePathOf(const std::string& name);

}  // namespace mv4700
