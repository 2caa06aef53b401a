#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mv4700::cli {

// Cuts what a reader sends in test mode into IDs: an ID ends at the
// delimiter the reader adds (CR, LF, CR LF or TAB), or, for a reader set to
// send none, when nothing more has come for a short pause. The reader's bytes
// are Latin-1; the IDs are UTF-8 text.
class IdLines {
 public:
  static constexpr double kPauseSeconds = 0.3;

  // The IDs that `bytes` completed, in order.
  std::vector<std::string> feed(std::string_view bytes, double now);
  // The ID held back, once the pause has passed; empty otherwise.
  std::string takeAfterPause(double now);

 private:
  std::string pending_;  // Latin-1, as it came
  double lastByte_ = 0;
};

}  // namespace mv4700::cli
