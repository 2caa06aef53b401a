#include "backends/hidapi/usb_port_chain.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace mv4700 {

namespace {

// Skips a run of digits from `at`; false when there is none.
bool skipDigits(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at > start;
}

// bus-port[.port...], as "1-2" or "3-1.4.2".
bool isPortChain(std::string_view name) {
  std::size_t at = 0;
  if (!skipDigits(name, at) || at == name.size() || name[at++] != '-') return false;
  if (!skipDigits(name, at)) return false;
  while (at < name.size()) {
    if (name[at++] != '.' || !skipDigits(name, at)) return false;
  }
  return true;
}

}  // namespace

std::string usbPortChain(const std::string& hidrawPath, const std::string& sysRoot) {
  const std::string node = std::filesystem::path(hidrawPath).filename().string();
  if (node.empty()) return {};
  // .../usb1/1-2/1-2.3/1-2.3:1.0/0003:10C4:84B7.0001/hidraw/hidraw4: the
  // deepest directory named bus-port[.port...] is the device.
  std::error_code error;
  const std::filesystem::path device =
      std::filesystem::canonical(sysRoot + "/class/hidraw/" + node + "/device", error);
  if (error) return {};
  std::string found;
  for (const std::filesystem::path& part : device)
    if (isPortChain(part.native())) found = part.native();
  return found;
}

}  // namespace mv4700
