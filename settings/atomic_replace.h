#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace mv4700 {

// Writes `bytes` as the file at `path` (UTF-8) so that the file is replaced as
// a whole or not at all, even when the program is killed half-way: a new file
// is written beside it, synced to the disk and renamed over it. An existing
// file keeps its permissions; a symbolic link stays a link and its target is
// replaced. False when the file could not be written; the old file then stays
// as it was and nothing is left beside it.
bool replaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace mv4700
