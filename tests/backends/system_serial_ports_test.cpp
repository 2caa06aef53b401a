#include "backends/posixserial/system_serial_ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/backends/temporary_dir.h"

#ifdef MV4700_COMPARE_QT_PORTS
#include <QSerialPortInfo>
#endif

namespace mv4700 {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

Paths sorted(Paths paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A /sys/class/tty of our own: terminals with and without a device, the 8250
// slots with and without a UART behind them.
TEST(SystemSerialPorts, TerminalsWithADeviceAndTheDeviceLessSerialLines) {
  testing::TemporaryDir sys;
  const fs::path root = sys.path();
  const auto terminal = [&](const std::string& name, const std::string& driver) {
    const fs::path device = root / "devices" / name;
    fs::create_directories(device / "drivers");
    fs::create_directories(root / "class" / "tty" / name);
    if (driver.empty()) return;
    fs::create_directories(root / "drivers" / driver);
    fs::create_directory_symlink(root / "drivers" / driver, device / "driver");
    fs::create_directory_symlink(device, root / "class" / "tty" / name / "device");
  };
  terminal("ttyUSB0", "cp210x");
  terminal("ttyACM3", "cdc_acm");
  terminal("ttyS0", "serial8250");  // no UART there
  terminal("ttyS1", "serial8250");  // a UART answers
  terminal("ttyS4", "port");        // found by the firmware tables, always real
  terminal("tty0", "");
  terminal("ptmx", "");
  terminal("console", "");
  terminal("rfcomm0", "");
  terminal("ttyGS0", "");
  std::vector<std::string> asked;
  const Paths ports =
      systemSerialPorts((root / "class" / "tty").string(), [&asked](const std::string& device) {
        asked.push_back(device);
        return device == "/dev/ttyS1";
      });
  EXPECT_EQ(sorted(ports), sorted({"/dev/ttyUSB0", "/dev/ttyACM3", "/dev/ttyS1", "/dev/ttyS4",
                                   "/dev/rfcomm0", "/dev/ttyGS0"}));
  EXPECT_EQ(sorted(asked), sorted({"/dev/ttyS0", "/dev/ttyS1"})) << "only the 8250 slots are asked";
  EXPECT_TRUE(systemSerialPorts((root / "none").string()).empty());
}

#ifdef MV4700_COMPARE_QT_PORTS
// The COM slots an operator saw under Qt's port list stay where they were.
TEST(SystemSerialPorts, ThisMachinesPortsAreTheOnesQtLists) {
  Paths qt;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    qt.push_back(info.systemLocation().toStdString());
  EXPECT_EQ(sorted(systemSerialPorts()), sorted(qt));
}
#endif

}  // namespace
}  // namespace mv4700
