#include "backends/hidapi/usb_port_chain.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/backends/temporary_dir.h"

namespace mv4700 {
namespace {

// A sysfs tree as the kernel lays it out: /sys/class/hidraw/NODE/device
// links into the device's place on the bus.
TEST(UsbPortChain, IsTheDeepestBusPortDirectoryAboveTheNode) {
  testing::TemporaryDir sys;
  ASSERT_TRUE(sys.isValid());
  struct Case {
    const char* node;
    const char* device;  // under devices/, empty: no link
    const char* chain;
  } cases[] = {
      {"hidraw3", "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:10C4:84B7.0003", "1-2"},
      {"hidraw4", "pci0000:00/0000:00:14.0/usb3/3-1/3-1.4/3-1.4.2/3-1.4.2:1.0/0003:10C4:84B7.0004",
       "3-1.4.2"},
      {"hidraw5", "virtual/misc/uhid/0003:10C4:84B7.0005", ""},
      {"hidraw6", "", ""},
      // Only whole bus-port names count: not "1-", "1-2.", "a1-2" or "1-2.x".
      {"hidraw7", "usb1/1-/1-2./a1-2/1-2.x/0003:10C4:84B7.0007", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    const std::filesystem::path nodeDir = sys.filePath("class/hidraw/") + c.node;
    ASSERT_TRUE(std::filesystem::create_directories(nodeDir));
    if (*c.device) {
      const std::filesystem::path device = sys.filePath("devices/") + c.device;
      ASSERT_TRUE(std::filesystem::create_directories(device));
      std::filesystem::create_directory_symlink(device, nodeDir / "device");
    }
    EXPECT_EQ(usbPortChain(std::string("/dev/") + c.node, sys.path()), c.chain);
  }
  EXPECT_EQ(usbPortChain("", sys.path()), "");
}

}  // namespace
}  // namespace mv4700
