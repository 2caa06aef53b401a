#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace mv4700 {

// The few file calls the standard library does not offer, for POSIX systems
// and Windows alike.

// Whether this process may write `path` (a file, or a folder to make files in).
bool isWritable(const std::filesystem::path& path);

// Creates `path`, which must not exist yet, writes `bytes` to it and waits
// until they are on the disk. False when any step fails; the file it created
// is then removed again, and a file someone else made there is left alone.
bool writeNewFileToDisk(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace mv4700
