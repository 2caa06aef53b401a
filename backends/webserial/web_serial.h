#pragma once

#include <functional>
#include <string>

#include "link/serial_service.h"

namespace mv4700 {

// The serial port over the page's WebSerial transport: COM slot n is the n-th
// port the operator granted the page. The transport only moves bytes; every
// wait, failure number and speed choice is made here. Its calls that wait
// suspend the core (Asyncify) while the browser's promises run.
class WebSerialService final : public SerialService {
 public:
  void setCommPort(int port) override { commPort_ = port; }
  int commPort() const override { return commPort_; }
  void setSettings(const std::string& settings) override;
  std::string settings() const override { return settings_; }
  void setInputMode(int) override {}
  int inBufferCount() override;
  void clearInBuffer() override;
  void clearOutBuffer() override {}
  void setPortOpen(bool open) override;
  bool portOpen() const override { return open_; }
  // Queues the bytes and returns at once; a close or a new speed waits for
  // them to leave, and every reply is waited for anyway.
  void output(std::span<const std::uint8_t> bytes) override;
  Bytes input() override;
  bool takeExactly(int n, Bytes& bytes, double waitSeconds) override;
  void setReceiveHandler(std::function<void()> handler) override { received_ = std::move(handler); }
  void setLineLostHandler(std::function<void()> handler) override { lost_ = std::move(handler); }
  int lastError() const override { return error_; }
  void clearError() override { error_ = 0; }
  std::string lastOpenDenied() const override { return denied_; }
  std::string openPath() const override;

  // The page's notices, given only while no command runs: bytes came in,
  // or the open port's device went away.
  void notifyReceived();
  void notifyLineLost();

 private:
  // Waits up to `seconds` until `n` bytes are held; the count held, or -1
  // when the line went away (the port is then closed, the failure recorded).
  int waitFor(int n, double seconds);
  void closeLost();
  void fail(int error) { error_ = error; }

  int commPort_ = 1;
  bool open_ = false;
  std::string settings_ = "9600,n,8,1";
  int error_ = 0;
  std::string denied_;
  std::function<void()> received_;
  std::function<void()> lost_;
};

}  // namespace mv4700
