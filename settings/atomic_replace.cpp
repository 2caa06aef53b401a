#include "settings/atomic_replace.h"

#include <filesystem>
#include <optional>
#include <random>
#include <system_error>

#include "settings/durable_file.h"
#include "seams/utf8_path.h"

namespace fs = std::filesystem;

namespace mv4700 {

namespace {

// The file a chain of symbolic links ends at (it need not exist yet); a chain
// that does not end leaves `path` itself.
fs::path linkTarget(const fs::path& path) {
  constexpr int kDeepestChain = 128;
  fs::path at = path;
  for (int depth = 0; depth < kDeepestChain; ++depth) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(at, error))) return at;
    const fs::path target = fs::read_symlink(at, error);
    if (error) return at;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return path;
}

// A name beside `file` that nothing has yet: "<name>.XXXXXX".
std::optional<fs::path> freeNameBeside(const fs::path& file) {
  static constexpr char kLetters[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::u8string suffix = u8".";
    for (int k = 0; k < 6; ++k) suffix += static_cast<char8_t>(kLetters[pick(random)]);
    fs::path candidate = file;
    candidate += suffix;
    std::error_code error;
    if (fs::symlink_status(candidate, error).type() == fs::file_type::not_found) return candidate;
  }
  return std::nullopt;
}

}  // namespace

bool replaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return false;
  const fs::path file = linkTarget(utf8Path(path));
  std::error_code error;
  const fs::file_status existing = fs::status(file, error);
  const bool replacing = fs::exists(existing);
  if (fs::is_directory(existing) || (replacing && !isWritable(file))) return false;

  const std::optional<fs::path> fresh = freeNameBeside(file);
  if (!fresh) return false;
  if (!writeNewFileToDisk(*fresh, bytes)) return false;
  // A file system without permissions cannot keep them; the save still counts.
  if (replacing) fs::permissions(*fresh, existing.permissions(), error);
  fs::rename(*fresh, file, error);
  if (!error) return true;
  fs::remove(*fresh, error);
  return false;
}

}  // namespace mv4700
