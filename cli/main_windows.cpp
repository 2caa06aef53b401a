// mv4700.exe: the command line for Mirevantis 4700 readers on Windows, over
// the same core as on Linux, with Win32's COM ports, HID devices and console.
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "backends/win32/console.h"
#include "backends/win32/product_devices.h"
#include "backends/win32/win_hid.h"
#include "backends/win32/win_serial.h"
#include "bench/thread_launcher.h"
#include "cli/cli.h"
#include "seams/clock.h"

int main() {
  std::setlocale(LC_ALL, "");
  mv4700::win32::useUtf8Output();
  const std::vector<std::string> arguments = mv4700::win32::utf8Arguments();

  mv4700::WinHidLibrary hid;
  mv4700::WinSerialService serial;
  mv4700::SteadyClock clock;
  mv4700::cli::Devices devices{hid, serial, clock};
  devices.hidLibrary = "hid.dll";
  devices.hidVersion = mv4700::winHidVersion();
  devices.useOnlyUsbPath = [&hid](const std::string& path) { hid.setOnlyPath(path); };
  devices.useOnlySerialPath = [&serial](const std::string& path) { serial.setOnlyPort(path); };
  // Device paths on Windows are names, not files: the open says whether one is there.
  devices.deviceExists = [](const std::string&) { return true; };
  devices.bench = mv4700::windowsBenchDevices(
      std::make_shared<mv4700::StdThreadLauncher>(),
      [](const std::string& onlyPath) -> std::unique_ptr<mv4700::HidLibrary> {
        auto hid = std::make_unique<mv4700::WinHidLibrary>();
        hid->setOnlyPath(onlyPath);
        return hid;
      });

  mv4700::cli::Io io;
  io.inIsTerminal = mv4700::win32::isConsole(0);
  io.errIsTerminal = mv4700::win32::isConsole(2);
  return mv4700::cli::runCommandLine(arguments, devices, io);
}
