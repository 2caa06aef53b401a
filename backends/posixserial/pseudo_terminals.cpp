/*
 * Lists the pseudo-terminals that a COM-slot search would never open. It canonicalizes the
 * caller's own terminals and every path named in MV4700_COM_PORTS, then keeps each all-digit,
 * non-directory entry of the folder that matches none of them, sorted with numberedPathLess.
 * ownTerminals supplies the first list from the standard descriptors.
 */
#include "backends/posixserial/pseudo_terminals.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "backends/posixserial/com_slots.h"
#include "link/path_order.h"

namespace mv4700 {

namespace {

bool allDigits(const std::string& name) {
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Falls back to the path as given, so an unresolvable entry still compares by its text.
std::string canonical(const std::string& path) {
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  return error ? path : target.string();
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

std::vector<std::string> unsearchedPseudoTerminals(const std::vector<std::string>& own,
                                                   const std::string& folder) {
  std::vector<std::string> skipped;
  for (const std::string& path : own) skipped.push_back(canonical(path));
  // Slots named in MV4700_COM_PORTS are searched, pseudo-terminals too.
  const std::optional<std::string> listed = listedComPorts();
  // Runs only when MV4700_COM_PORTS is set, so the empty system list passed below is never
  // consulted.
  for (int slot = 1; listed && slot <= kComSlots; ++slot) {
    const std::string path = comSlotPath(slot, listed, {});
    if (!path.empty()) skipped.push_back(canonical(path));
  }

  std::vector<std::string> found;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code kindUnknown;
    // Only numbered entries are terminals here. If the entry's kind cannot be read, it counts as
    // not a directory and is kept.
    if (!allDigits(entry->path().filename().string()) || entry->is_directory(kindUnknown)) continue;
    const std::string path = canonical(entry->path().string());
    if (!contains(skipped, path)) found.push_back(path);
  }
  std::sort(found.begin(), found.end(),
            [](const std::string& a, const std::string& b) { return numberedPathLess(a, b); });
  return found;
}

std::vector<std::string> ownTerminals() {
  std::vector<std::string> terminals;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    // ttyname is null for a redirected stream, so it adds nothing.
    if (const char* name = ::ttyname(fd)) terminals.push_back(name);
  }
  return terminals;
}

}  // namespace mv4700
