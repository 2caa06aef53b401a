/*
 * Splits a reader's bytes into IDs. feed completes an ID at each CR, LF or TAB, and takeAfterPause
 * releases the remaining bytes once kPauseSeconds have passed since the last bytes arrived.
 */
#include "cli/id_lines.h"

#include <utility>

#include "seams/text.h"

namespace mv4700::cli {

std::vector<std::string> IdLines::feed(std::string_view bytes, double now) {
  std::vector<std::string> ids;
  for (const char c : bytes) {
    if (c == '\r' || c == '\n' || c == '\t') {
      // Nothing is emitted for an empty buffer, so CR LF or repeated delimiters yield one ID.
      if (!pending_.empty()) ids.push_back(latin1ToUtf8(std::exchange(pending_, {})));
    } else {
      pending_ += c;
    }
  }
  if (!bytes.empty()) lastByte_ = now;
  return ids;
}

std::string IdLines::takeAfterPause(double now) {
  if (pending_.empty() || now - lastByte_ < kPauseSeconds) return {};
  return latin1ToUtf8(std::exchange(pending_, {}));
}

}  // namespace mv4700::cli
