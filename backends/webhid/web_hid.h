#pragma once

#include <string>

#include "link/hid_library.h"

namespace mv4700 {

// The HID library over the page's WebHID transport: the devices are those the
// operator granted the page (the browser remembers them), counted afresh at
// every GetNumHidDevices. The transport only moves reports; the read's
// time-out and every status byte are decided here. Calls that wait suspend
// the core (Asyncify) while the browser's promises run.
class WebHidLibrary final : public HidLibrary {
 public:
  // As the desktop backend: a read waits this long for its reports.
  static constexpr double kReadTimeoutSeconds = 1.0;

  std::uint32_t GetNumHidDevices(std::uint16_t vid, std::uint16_t pid) override;
  std::uint8_t Open(HidHandle& device, std::uint32_t index, std::uint16_t vid, std::uint16_t pid,
                    std::uint32_t numInputBuffers) override;
  HidHandle GetHandle(HidHandle device) override { return device; }
  std::uint16_t GetInputReportBufferLength(HidHandle device) override;
  std::uint16_t GetOutputReportBufferLength(HidHandle device) override;
  std::uint8_t SetOutputReport_Interrupt(HidHandle device, const std::uint8_t* buffer,
                                         std::uint32_t bufferSize) override;
  std::uint8_t GetInputReport_Interrupt(HidHandle device, std::uint8_t* buffer,
                                        std::uint32_t bufferSize, std::uint32_t numReports,
                                        std::uint32_t& bytesReturned) override;
  std::uint8_t Close(HidHandle device) override;
  void FlushBuffers(HidHandle device) override;
  std::string lastOpenDenied() const override { return lastOpenDenied_; }
  std::string devicePath(HidHandle device) const override;
  // WebHID does not say where a device is plugged in.
  std::string deviceLocation(HidHandle) const override { return {}; }
  std::string locationAt(std::uint32_t) const override { return {}; }

 private:
  std::string lastOpenDenied_;
};

}  // namespace mv4700
