/*
 * Two pass-through adapters, one over HidLibrary and one over SerialService, each hold a reference
 * to an inner object and send every virtual call straight to it with the same arguments, returning
 * its result unchanged. A subclass overrides only the calls it wants to watch or alter and calls
 * the base version for the rest, as ScriptedLoaderLine does for output, setPortOpen,
 * inBufferCount, input and clearInBuffer. Neither adapter owns its inner object, so that object
 * must outlive the adapter.
 */
#pragma once

#include "link/hid_library.h"
#include "link/serial_service.h"

namespace mv4700 {

// Passes every call on to another HID library: a second user of one library
// (the page's bench over its module's one device), or a test's tap, which
// overrides only the calls it watches or spoils.
class ForwardingHid : public HidLibrary {
 public:
  // Only a reference is kept. The adapter opens and closes nothing on its own, so device state is
  // always the inner library's.
  explicit ForwardingHid(HidLibrary& inner) : inner_(inner) {}

  std::uint32_t GetNumHidDevices(std::uint16_t v, std::uint16_t p) override {
    return inner_.GetNumHidDevices(v, p);
  }
  std::uint8_t Open(HidHandle& d, std::uint32_t i, std::uint16_t v, std::uint16_t p,
                    std::uint32_t n) override {
    return inner_.Open(d, i, v, p, n);
  }
  HidHandle GetHandle(HidHandle d) override { return inner_.GetHandle(d); }
  std::uint16_t GetInputReportBufferLength(HidHandle d) override {
    return inner_.GetInputReportBufferLength(d);
  }
  std::uint16_t GetOutputReportBufferLength(HidHandle d) override {
    return inner_.GetOutputReportBufferLength(d);
  }
  std::uint8_t SetOutputReport_Interrupt(HidHandle d, const std::uint8_t* b,
                                         std::uint32_t n) override {
    return inner_.SetOutputReport_Interrupt(d, b, n);
  }
  // The count is passed by reference, so the number the inner library writes into got reaches the
  // caller directly.
  std::uint8_t GetInputReport_Interrupt(HidHandle d, std::uint8_t* b, std::uint32_t size,
                                        std::uint32_t reports, std::uint32_t& got) override {
    return inner_.GetInputReport_Interrupt(d, b, size, reports, got);
  }
  std::uint8_t Close(HidHandle d) override { return inner_.Close(d); }
  void FlushBuffers(HidHandle d) override { inner_.FlushBuffers(d); }
  // The const text queries are forwarded too, so permission hints and port-chain filtering see the
  // inner library's answers.
  std::string lastOpenDenied() const override { return inner_.lastOpenDenied(); }
  std::string devicePath(HidHandle d) const override { return inner_.devicePath(d); }
  std::string deviceLocation(HidHandle d) const override { return inner_.deviceLocation(d); }
  std::string locationAt(std::uint32_t i) const override { return inner_.locationAt(i); }

 private:
  HidLibrary& inner_;
};

// Passes every call on to another serial port.
class ForwardingSerial : public SerialService {
 public:
  explicit ForwardingSerial(SerialService& inner) : inner_(inner) {}

  void setCommPort(int p) override { inner_.setCommPort(p); }
  int commPort() const override { return inner_.commPort(); }
  void setSettings(const std::string& s) override { inner_.setSettings(s); }
  std::string settings() const override { return inner_.settings(); }
  void setInputMode(int m) override { inner_.setInputMode(m); }
  // ScriptedLoaderLine calls this base version inside poll to drain the real port's bytes while
  // its script is armed.
  int inBufferCount() override { return inner_.inBufferCount(); }
  void clearInBuffer() override { inner_.clearInBuffer(); }
  void clearOutBuffer() override { inner_.clearOutBuffer(); }
  void setPortOpen(bool open) override { inner_.setPortOpen(open); }
  bool portOpen() const override { return inner_.portOpen(); }
  void output(std::span<const std::uint8_t> bytes) override { inner_.output(bytes); }
  Bytes input() override { return inner_.input(); }
  // The handler is moved into the inner port, so it fires whenever the inner service raises it.
  void setReceiveHandler(std::function<void()> h) override {
    inner_.setReceiveHandler(std::move(h));
  }
  void setLineLostHandler(std::function<void()> h) override {
    inner_.setLineLostHandler(std::move(h));
  }
  int lastError() const override { return inner_.lastError(); }
  void clearError() override { inner_.clearError(); }
  std::string lastOpenDenied() const override { return inner_.lastOpenDenied(); }

 private:
  // The wrapped port must outlive this adapter.
  SerialService& inner_;
};

}  // namespace mv4700
