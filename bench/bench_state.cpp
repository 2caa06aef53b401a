/*
 * Turns a reader's bench state into its table text, finds the last non-blank line a reader
 * printed, and tallies how a command's readers ended into the line under its table.
 */
#include "bench/bench_state.h"

#include <algorithm>
#include <cmath>

#include "bench/bench_jobs.h"
#include "seams/text.h"

namespace mv4700 {

std::string benchStateText(BenchState state, const std::string& lastLine) {
  switch (state) {
    case BenchState::Waiting:
      return "waiting";
    case BenchState::Running:
      return "running";
    case BenchState::Done:
      return "done";
    case BenchState::Failed:
      break;
  }
  // Failed leaves the switch so the reader's last line can be added when it printed one.
  return lastLine.empty() ? "failed" : "failed: " + lastLine;
}

std::string lastStatusLine(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::string line = trimmed(*it);
    if (!line.empty()) return line;
  }
  return {};
}

void BenchTally::add(const BenchEnd& end) {
  if (end.outcome == Outcome::Done) {
    ++done;
  } else {
    ++failed;
  }
  // Keeps the longest reader's time, not a sum.
  seconds = std::max(seconds, end.seconds);
}

std::string benchTableSummary(const BenchTally& tally) {
  // Tenths of a second, as "4.2 s".
  const long long tenths = std::llround(tally.seconds * 10);
  // For 4.96 s, llround gives 50 tenths, printed as 5 and 0: "5.0 s".
  return benchSummary(tally.readers, tally.done, tally.failed) + ", " + decimalText(tenths / 10) +
         '.' + decimalText(tenths % 10) + " s";
}

}  // namespace mv4700
