// The Windows serial port's names and open failures. Wine lets a second
// program open a port that one holds, where Windows refuses it: the refusal
// is checked on the error Windows gives, the rest through wine's own calls.
#include "backends/win32/win_serial.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "link/serial_failures.h"

namespace mv4700 {
namespace {

namespace f = serial_failure;

TEST(WinSerialService, NamesEveryPortTheWayCreateFileTakesIt) {
  EXPECT_EQ(comPortPath(1), "\\\\.\\COM1");
  EXPECT_EQ(comPortPath(16), "\\\\.\\COM16");
  EXPECT_EQ(devicePathOf("COM12"), "\\\\.\\COM12");
  EXPECT_EQ(devicePathOf("\\\\.\\COM3"), "\\\\.\\COM3");
}

TEST(WinSerialService, OpenFailuresMeanWhatTheyMeanOnLinux) {
  const struct {
    DWORD error;
    int failure;
  } cases[] = {{ERROR_FILE_NOT_FOUND, f::kDeviceNotFound},
               {ERROR_PATH_NOT_FOUND, f::kDeviceNotFound},
               {ERROR_SHARING_VIOLATION, f::kPermission},  // held by another program
               {ERROR_ACCESS_DENIED, f::kPermission},
               {ERROR_GEN_FAILURE, f::kOpen}};
  for (const auto& c : cases) EXPECT_EQ(serialOpenFailure(c.error), c.failure) << c.error;
}

// Through the system: a port that is not there, a slot past COM16, and
// every operation on a closed port.
TEST(WinSerialService, AMissingPortFailsAndAClosedOneTakesNothing) {
  WinSerialService port;
  port.setOnlyPort("COM77");
  port.setPortOpen(true);
  EXPECT_FALSE(port.portOpen());
  EXPECT_EQ(port.lastError(), f::kDeviceNotFound);

  WinSerialService slots;
  slots.setCommPort(17);
  slots.setPortOpen(true);
  EXPECT_EQ(slots.lastError(), f::kDeviceNotFound);

  slots.clearError();
  EXPECT_TRUE(slots.input().empty());
  EXPECT_EQ(slots.lastError(), f::kNotOpen);
  const std::uint8_t byte = 0x1B;
  slots.clearError();
  slots.output({&byte, 1});
  EXPECT_EQ(slots.lastError(), f::kNotOpen);
  // A settings text no line can run fails the open before the port is asked.
  port.clearError();
  port.setSettings("9600,x,8,1");
  port.setPortOpen(true);
  EXPECT_EQ(port.lastError(), f::kUnsupported);
}

}  // namespace
}  // namespace mv4700
