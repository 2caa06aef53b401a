#include "backends/posixserial/system_serial_ports.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace mv4700 {

namespace fs = std::filesystem;

namespace {

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Lines without a device of their own that are still serial ports:
// Bluetooth RFCOMM, tty0tty's null modems, a USB gadget's serial function.
bool deviceLessSerial(const std::string& name) {
  return startsWith(name, "rfcomm") || startsWith(name, "tnt") || startsWith(name, "ttyGS");
}

// Whether a UART answers at an 8250 slot: the driver reports its type.
bool uartAnswers(const std::string& device) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  serial_struct serial{};
  const bool present = ::ioctl(fd, TIOCGSERIAL, &serial) == 0 && serial.type != PORT_UNKNOWN;
  ::close(fd);
  return present;
}

}  // namespace

std::vector<std::string> systemSerialPorts(
    const std::string& classFolder,
    const std::function<bool(const std::string& device)>& uartPresent) {
  std::vector<std::string> ports;
  std::error_code error;
  fs::directory_iterator it(classFolder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    const std::string device = "/dev/" + name;
    const fs::path parent = entry.path() / "device";
    std::error_code missing;
    if (!fs::exists(parent, missing)) {
      if (deviceLessSerial(name)) ports.push_back(device);
      continue;
    }
    // The platform's 8250 driver registers its slots whether or not a UART is there.
    const std::string driver = fs::read_symlink(parent / "driver", missing).filename().string();
    if (driver == "serial8250" && !(uartPresent ? uartPresent(device) : uartAnswers(device)))
      continue;
    ports.push_back(device);
  }
  return ports;
}

}  // namespace mv4700
