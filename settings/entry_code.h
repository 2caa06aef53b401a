#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mv4700 {

// The code (slot) of a code table whose text is exactly `shown`; empty slots
// never match.
inline std::optional<int> entryCode(std::span<const std::string> table, std::string_view shown) {
  for (std::size_t code = 0; code < table.size(); ++code) {
    if (!table[code].empty() && table[code] == shown) return static_cast<int>(code);
  }
  return std::nullopt;
}

}  // namespace mv4700
