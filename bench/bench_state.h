#pragma once

#include <string>
#include <vector>

#include "bench/bench_report.h"

namespace mv4700 {

// Where a reader of a bench command stands, as every table of readers shows it.
enum class BenchState { Waiting, Running, Done, Failed };

// "waiting", "running", "done"; "failed: " and the reader's last line, or
// "failed" when it printed none.
std::string benchStateText(BenchState state, const std::string& lastLine = {});

// The last line a reader printed that is not blank, trimmed.
std::string lastStatusLine(const std::vector<std::string>& lines);

// How the readers of one command ended so far: a reader counts as done only
// when its command says so; anything else is a failure.
struct BenchTally {
  int readers = 0;  // the readers the command runs on
  int done = 0;
  int failed = 0;
  double seconds = 0;  // the longest reader's time
  void add(const BenchEnd& end);
};

// "3 readers: 2 done, 1 failed, 4.2 s": the summary under a table of readers.
std::string benchTableSummary(const BenchTally& tally);

}  // namespace mv4700
