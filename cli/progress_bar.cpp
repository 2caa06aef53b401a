/*
 * Builds a one-line transfer status: a bracketed bar, a percentage, the byte counts and, once time
 * has passed and bytes have gone, a rate and the time left. progressBarText clamps sent, derives
 * the share, then tries the tails from widest to narrowest and keeps the first that leaves at
 * least ten columns for the bar; the bar is never wider than 24.
 */
#include "cli/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "cli/text_format.h"
#include "seams/text.h"

namespace mv4700::cli {

namespace {

constexpr int kBarWidth = 24;
constexpr int kNarrowestBar = 10;

std::string minutesAndSeconds(double seconds) {
  // Rounded up, and negatives count as 0: 61.2 seconds becomes 62, shown as "1:02".
  const auto whole = static_cast<long long>(std::ceil(std::max(0.0, seconds)));
  return decimalText(whole / 60) + ":" + zeroPadded(whole % 60, 2);
}

std::string bar(double part, int width) {
  // Truncates: part 0.5 at width 24 fills 12 marks.
  const int filled = static_cast<int>(part * width);
  return "[" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(width - filled), '-') + "]";
}

}  // namespace

std::string progressBarText(std::int64_t sent, std::int64_t total, double elapsedSeconds,
                            int columns) {
  sent = std::clamp<std::int64_t>(sent, 0, std::max<std::int64_t>(total, 0));
  // A total of zero or less counts as complete, 100%.
  const double part = total > 0 ? static_cast<double>(sent) / static_cast<double>(total) : 1.0;
  const std::string share = " " + rightAligned(decimalText(static_cast<int>(part * 100)), 3) + "%";
  const std::string bytes = "  " + decimalText(sent) + "/" + decimalText(total) + " bytes";
  std::string rate;
  if (elapsedSeconds > 0 && sent > 0) {
    const double perSecond = static_cast<double>(sent) / elapsedSeconds;
    rate = "  " + fixedDecimals(perSecond / 1000.0, 1) + " kB/s  " +
           minutesAndSeconds(static_cast<double>(total - sent) / perSecond) + " left";
  }
  // The widest tail that still leaves room for a readable bar.
  for (const std::string& tail : {share + bytes + rate, share + bytes, share}) {
    // Two columns go to the brackets: 80 columns with a 60-character tail leave 18 for the bar.
    const int room = columns - 2 - static_cast<int>(tail.size());
    if (room >= kNarrowestBar || tail == share)
      return bar(part, std::clamp(room, 0, kBarWidth)) + tail;
  }
  return {};
}

}  // namespace mv4700::cli
