#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bench_devices.h"

namespace mv4700 {
class Clock;
class HidLibrary;
class SerialService;
}  // namespace mv4700

namespace mv4700::cli {

// The backends the command line talks through, and how to point each at the
// one device an option named.
struct Devices {
  HidLibrary& hid;
  SerialService& serial;
  Clock& clock;
  std::function<void(const std::string& hidrawPath)> useOnlyUsbPath = [](const std::string&) {};
  std::function<void(const std::string& portPath)> useOnlySerialPath = [](const std::string&) {};
  std::string hidLibrary = "hidapi";  // the HID library's name and version, for --version
  std::string hidVersion = {};
  // Whether a device path names something there (emulated devices have no node).
  std::function<bool(const std::string& path)> deviceExists = [](const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
  };
  // Open pseudo-terminals that the serial search does not reach, for the
  // line `list` adds when no reader answered.
  std::function<std::vector<std::string>()> unsearchedTerminals = [] {
    return std::vector<std::string>();
  };
  // For --all, where every reader has backends of its own, pinned to it, as
  // the window's bench makes them. Unset: --all is not offered.
  BenchDevices bench = {};
};

}  // namespace mv4700::cli
