#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mv4700::win32 {

// The few SetupAPI and hid.dll calls the HID backend makes, behind one small
// interface: the system's (systemHidCalls) in the product, a stand-in in the
// tests, which no reader reaches here.

// A HID interface as the system lists it.
struct HidInterfaceInfo {
  std::string path;  // for CreateFile
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  // Where the device is plugged in: the USB device's location path (or its
  // parent's instance and port), which a reader keeps when it comes back as
  // the loader after the erase.
  std::string location;
  bool keyboardOrMouse = false;  // the top-level collection's usage
};

enum class HidIo {
  Done,      // the whole report moved
  TimedOut,  // nothing in time (the operation is cancelled)
  Gone,      // the device is no longer there (ERROR_DEVICE_NOT_CONNECTED and kin)
  Failed,    // any other error
};

class HidCalls {
 public:
  using Handle = void*;
  virtual ~HidCalls() = default;

  // Every HID interface present: SetupDiGetClassDevs, the interfaces'
  // details, HidD_GetAttributes and the collection's usage.
  virtual std::vector<HidInterfaceInfo> interfaces() = 0;
  // CreateFile for reading and writing, overlapped; null when refused, with
  // `denied` set when access was what was refused.
  virtual Handle open(const std::string& path, bool& denied) = 0;
  // HidP_GetCaps: the report lengths, report id included; false when unknown.
  virtual bool reportLengths(Handle device, std::uint16_t& input, std::uint16_t& output) = 0;
  // An overlapped WriteFile of one output report, waited for `milliseconds`.
  virtual HidIo write(Handle device, const std::uint8_t* report, std::size_t size,
                      int milliseconds) = 0;
  // An overlapped ReadFile of one input report into `report` (`size` bytes,
  // id first), waited for `milliseconds`.
  virtual HidIo read(Handle device, std::uint8_t* report, std::size_t size, int milliseconds) = 0;
  // HidD_FlushQueue: the input reports the driver holds are dropped.
  virtual void flush(Handle device) = 0;
  virtual void close(Handle device) = 0;
};

std::unique_ptr<HidCalls> systemHidCalls();

}  // namespace mv4700::win32
