#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backends/win32/hid_calls.h"
#include "link/hid_library.h"
#include "link/reader_filter.h"

namespace mv4700 {

// The version --version gives hid.dll: the system's, whichever it is.
std::string winHidVersion();

// The reader's HID operations on Windows: SetupAPI lists the interfaces,
// hid.dll gives the report lengths, overlapped reads and writes move the
// 9-byte reports (id 0 first, as Windows wants them too). A reader is known
// by where it is plugged in, so the loader after the erase is the flashed
// reader's own. Safe to use from several threads; each handle by one thread
// at a time. Access follows Windows' own rules (no udev): a reader another
// program holds, or the system's keyboard collection, does not open.
class WinHidLibrary final : public HidLibrary {
 public:
  explicit WinHidLibrary(std::unique_ptr<win32::HidCalls> calls = win32::systemHidCalls());
  ~WinHidLibrary() override;
  WinHidLibrary(const WinHidLibrary&) = delete;
  WinHidLibrary& operator=(const WinHidLibrary&) = delete;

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
  std::string lastOpenDenied() const override;
  std::string devicePath(HidHandle device) const override;
  std::string deviceLocation(HidHandle device) const override;
  std::string locationAt(std::uint32_t index) const override;
  // Only the reader at this device path counts (a front end told which
  // device to use), followed by where it is plugged in when it comes back
  // under another path; empty: every matching interface.
  void setOnlyPath(const std::string& path);

 private:
  struct OpenDevice {
    win32::HidCalls::Handle handle = nullptr;
    std::uint16_t inputLength = 0;
    std::uint16_t outputLength = 0;
    win32::HidInterfaceInfo identity;
  };
  OpenDevice* find(HidHandle device);

  std::unique_ptr<win32::HidCalls> calls_;
  mutable std::mutex mutex_;
  std::vector<win32::HidInterfaceInfo> listed_;  // the last count's devices
  std::map<HidHandle, OpenDevice> open_;
  HidHandle nextHandle_ = 1;  // never reused, so a stale handle finds nothing
  std::string denied_;
  ReaderFilter filter_;
};

}  // namespace mv4700
