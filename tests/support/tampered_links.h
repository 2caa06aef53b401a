#pragma once

#include <QByteArray>
#include <functional>
#include <set>

#include "tests/support/forwarding_links.h"
#include "widgets/qt_bridge.h"

namespace mv4700::testing {

// Once `armAfterSends` output reports went out, lets `tamper` change each
// read's buffer and byte count: a reply the reader's firmware would never give.
class TamperedHid final : public ForwardingHid {
 public:
  using ForwardingHid::ForwardingHid;

  int armAfterSends = 1;
  std::function<void(std::uint8_t* buffer, std::uint32_t& bytesReturned)> tamper;

  std::uint8_t SetOutputReport_Interrupt(HidHandle d, const std::uint8_t* b,
                                         std::uint32_t n) override {
    ++sends_;
    return ForwardingHid::SetOutputReport_Interrupt(d, b, n);
  }
  std::uint8_t GetInputReport_Interrupt(HidHandle d, std::uint8_t* b, std::uint32_t size,
                                        std::uint32_t reports, std::uint32_t& got) override {
    const std::uint8_t status = ForwardingHid::GetInputReport_Interrupt(d, b, size, reports, got);
    if (sends_ > armAfterSends && tamper) tamper(b, got);
    return status;
  }

 private:
  int sends_ = 0;
};

// Once `armAfterOutputs` sends went out, shows what arrives through `tamper`.
class TamperedSerial final : public ForwardingSerial {
 public:
  explicit TamperedSerial(SerialService& inner) : ForwardingSerial(inner) {}

  int armAfterOutputs = 1;
  std::function<QByteArray(const QByteArray& arrived)> tamper;

  int inBufferCount() override {
    if (!armed()) return ForwardingSerial::inBufferCount();
    if (ForwardingSerial::inBufferCount() > 0) arrived_ += qtBytes(ForwardingSerial::input());
    return static_cast<int>(tamper(arrived_).size());
  }
  void clearInBuffer() override {
    arrived_.clear();
    ForwardingSerial::clearInBuffer();
  }
  void output(std::span<const std::uint8_t> sent) override {
    ++outputs_;
    ForwardingSerial::output(sent);
  }
  Bytes input() override {
    if (!armed()) return ForwardingSerial::input();
    arrived_ += qtBytes(ForwardingSerial::input());
    const QByteArray shown = tamper(arrived_);
    arrived_.clear();
    return bytes(shown);
  }

 private:
  bool armed() const { return outputs_ > armAfterOutputs && tamper; }
  int outputs_ = 0;
  QByteArray arrived_;
};

// Flips one bit of the version text's first byte in the replies to the
// listed version commands (counted from 1), as a noisy line would.
class FlippingSerial final : public ForwardingSerial {
 public:
  FlippingSerial(SerialService& inner, std::set<int> spoiled)
      : ForwardingSerial(inner), spoiled_(std::move(spoiled)) {}

  void output(std::span<const std::uint8_t> sent) override {
    if (sent.size() == 2 && sent[0] == 0x1B && sent[1] == 0x01) {
      ++versionCommands_;
      sinceCommand_ = 0;
    }
    ForwardingSerial::output(sent);
  }
  Bytes input() override {
    Bytes in = ForwardingSerial::input();
    const int textStart = 3 - sinceCommand_;
    if (spoiled_.count(versionCommands_) && textStart >= 0 &&
        textStart < static_cast<int>(in.size()))
      in[textStart] = static_cast<std::uint8_t>(in[textStart] ^ (1 << versionCommands_));
    sinceCommand_ += static_cast<int>(in.size());
    return in;
  }

 private:
  std::set<int> spoiled_;
  int versionCommands_ = 0;
  int sinceCommand_ = 0;
};

}  // namespace mv4700::testing
