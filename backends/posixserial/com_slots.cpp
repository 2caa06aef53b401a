/*
 * Maps a 1-based COM slot to a device path. The path is taken by position from a comma-separated
 * list when one is given, and otherwise from the system's ports sorted with numberedPathLess.
 */
#include "backends/posixserial/com_slots.h"

#include <algorithm>
#include <cstdlib>

#include "link/path_order.h"
#include "seams/text.h"

namespace mv4700 {

namespace {

// Every entry between commas, empty ones too.
std::vector<std::string> entries(const std::string& list) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t comma = list.find(','); comma != std::string::npos;
       comma = list.find(',', from)) {
    parts.push_back(list.substr(from, comma - from));
    from = comma + 1;
  }
  // The text after the last comma is always an entry, so an empty list yields one empty entry.
  parts.push_back(list.substr(from));
  return parts;
}

}  // namespace

std::string comSlotPath(int slot, const std::optional<std::string>& listed,
                        std::vector<std::string> systemPorts) {
  if (slot < 1 || slot > kComSlots) return {};
  std::vector<std::string> ports;
  // A given list replaces the system ports entirely, even when it is empty.
  if (listed) {
    ports = entries(*listed);
  } else {
    std::sort(systemPorts.begin(), systemPorts.end(),
              [](const std::string& a, const std::string& b) { return numberedPathLess(a, b); });
    ports = std::move(systemPorts);
  }
  const auto index = static_cast<std::size_t>(slot - 1);
  return index < ports.size() ? trimmed(ports[index]) : std::string();
}

std::optional<std::string> listedComPorts() {
  const char* value = std::getenv("MV4700_COM_PORTS");
  // An unset variable gives nullopt; a set but empty one gives an empty string.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace mv4700
