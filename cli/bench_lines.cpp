/*
 * Shows the bench engine's reports as they come from many reader threads, each call taking one
 * mutex so a report comes out whole. Rows live in a map keyed by reader number. On a terminal the
 * rows of running readers sit below the printed output, drawn with ANSI escapes, and each printed
 * line first erases them and then draws them again, so drawn_ matches what is on screen. Off a
 * terminal, status lines go straight to standard error with the reader's name. ended prints one
 * line or JSON object per reader, and tally prints the counts and returns the exit status.
 */
#include "cli/bench_lines.h"

#include <algorithm>

#include "bench/bench_engine.h"
#include "bench/bench_jobs.h"
#include "cli/exit_status.h"
#include "cli/output.h"
#include "cli/progress_bar.h"
#include "cli/terminal_size.h"
#include "cli/text_format.h"
#include "seams/text.h"

namespace mv4700::cli {

namespace {

using Steady = std::chrono::steady_clock;

// Progress reports closer together than this are stored but not drawn, except the last one of a
// transfer.
constexpr auto kRedraw = std::chrono::milliseconds(100);

// The reader number of the thread that serves it: the engine reports its
// start on that thread, before the reader's backends and command.
thread_local int currentReader = -1;

void writeErr(const Io& io, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), io.err);
  std::fflush(io.err);
}

}  // namespace

std::string benchResultWord(const BenchEnd& end) {
  switch (end.outcome) {
    case Outcome::Done:
      return "done";
    case Outcome::Declined:
      return "declined";
    default:
      // Any other outcome reads stopped for the interrupted status and failed for every other
      // status.
      return end.exitStatus == exit_status::kInterrupted ? "stopped" : "failed";
  }
}

BenchLines::BenchLines(const Io& io, Output& output, const std::string& command)
    : io_(io), output_(output), command_(command), terminal_(io.errIsTerminal && !dumbTerminal()) {}

BenchLines::~BenchLines() {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Takes the rows off the terminal as the object goes, so nothing stale stays below the last
  // line.
  eraseRows();
}

int BenchLines::current() {
  return currentReader;
}

void BenchLines::name(int reader, const std::string& name, const Json& where) {
  const std::lock_guard<std::mutex> lock(mutex_);
  Row& row = rows_[reader];
  row.name = name;
  row.where = where;
}

void BenchLines::started(int reader) {
  // Set before the lock: each thread has its own copy, so no other thread reads it.
  currentReader = reader;
  const std::lock_guard<std::mutex> lock(mutex_);
  rows_[reader].running = true;
}

void BenchLines::statusLine(int reader, const std::string& line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  Row& row = rows_[reader];
  if (!terminal_) {
    // Whole, with its reader's name: lines of two readers never mix.
    writeErr(io_, row.name + ": " + line + '\n');
    return;
  }
  row.state = line;
  // -1 turns the row from a progress bar back to its status text, as rowText draws a bar only when
  // done >= 0.
  row.done = -1;
  eraseRows();
  drawRows();
}

void BenchLines::progress(int reader, std::int64_t done, std::int64_t total) {
  if (!terminal_) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  Row& row = rows_[reader];
  // A default time point means the transfer has not started yet; the first report starts the clock
  // that gives the bar its elapsed seconds.
  if (row.sendingSince == Steady::time_point{}) row.sendingSince = Steady::now();
  row.done = done;
  row.total = total;
  const Steady::time_point now = Steady::now();
  // For example, reports 30 ms and 60 ms after a draw are only stored; a report with done equal to
  // total always draws, so the bar ends full.
  if (now - lastDraw_ < kRedraw && done < total) return;
  eraseRows();
  drawRows();
}

void BenchLines::result(int reader, const std::string& line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  scroll(rows_[reader].name + ": " + line, true);
}

void BenchLines::fields(int reader, const Json& fields) {
  const std::lock_guard<std::mutex> lock(mutex_);
  rows_[reader].fields = fields;
}

void BenchLines::note(const std::string& line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  scroll(line, false);
}

void BenchLines::ended(int reader, const BenchEnd& end) {
  const std::lock_guard<std::mutex> lock(mutex_);
  Row& row = rows_[reader];
  row.running = false;
  if (output_.json()) {
    Json object =
        readerLineJson(row.fields, command_,
                       {reader + 1, row.where, benchResultWord(end), end.exitStatus, end.seconds});
    // The name its status lines carry on standard error.
    object["name"] = row.name;
    // Erasing the rows first puts the JSON object above them, and the rows come back below it.
    eraseRows();
    output_.objectLine(object);
    drawRows();
    return;
  }
  std::string line = row.name + ": " + benchResultWord(end);
  // The exit status is shown only for a reader that failed or was stopped.
  if (end.outcome != Outcome::Done && end.outcome != Outcome::Declined)
    line += ", exit " + decimalText(end.exitStatus);
  line += ", " + fixedDecimals(end.seconds, 1) + " s";
  // On a terminal the reader's last line leaves with its row: the summary keeps it.
  if (terminal_ && end.outcome != Outcome::Done && !row.state.empty())
    line += " (" + row.state + ')';
  scroll(line, true);
}

int BenchLines::tally(const std::vector<BenchEnd>& ends) {
  int done = 0, declined = 0;
  for (const BenchEnd& end : ends) {
    if (end.outcome == Outcome::Done) ++done;
    if (end.outcome == Outcome::Declined) ++declined;
  }
  // Anything neither done nor declined counts as failed, stopped readers included.
  const int failed = static_cast<int>(ends.size()) - done - declined;
  // With no reader at all there is nothing to rank, so the status says no reader.
  const int status = ends.empty() ? exit_status::kNoReader : benchExitStatus(ends);
  const std::lock_guard<std::mutex> lock(mutex_);
  eraseRows();
  if (output_.json()) {
    output_.objectLine(
        tallyJson(command_, {static_cast<int>(ends.size()), done, declined, failed}, status));
  } else {
    output_.line(benchSummary(static_cast<int>(ends.size()), done, failed, declined));
  }
  drawRows();
  return status;
}

void BenchLines::scroll(const std::string& above, bool toOut) {
  eraseRows();
  if (toOut)
    output_.line(above);
  else
    writeErr(io_, above + '\n');
  drawRows();
}

void BenchLines::eraseRows() {
  if (!terminal_ || drawn_ == 0) return;
  // Cursor up drawn_ lines, back to the line's start, then clear to the end of the screen: drawn_
  // 3 sends ESC[3A, CR, ESC[J.
  writeErr(io_, "\x1b[" + decimalText(drawn_) + "A\r\x1b[J");
  drawn_ = 0;
}

void BenchLines::drawRows() {
  if (!terminal_) return;
  const int columns = terminalColumns(::fileno(io_.err));
  std::string text;
  for (const auto& [reader, row] : rows_) {
    if (!row.running) continue;
    text += rowText(row, columns) + '\n';
    // Counts each line written, so the next eraseRows moves up exactly that far.
    ++drawn_;
  }
  if (!text.empty()) writeErr(io_, text);
  lastDraw_ = Steady::now();
}

std::string BenchLines::rowText(const Row& row, int columns) const {
  // One column is left free so a row does not fill the last column; at least 10 even when the
  // width is narrow.
  const int room = std::max(columns - 1, 10);
  std::string text = row.name + "  ";
  if (row.done >= 0) {
    const double seconds = std::chrono::duration<double>(Steady::now() - row.sendingSince).count();
    // The bar gets the room left after the name and two spaces, never below zero.
    text += progressBarText(row.done, row.total, seconds,
                            std::max(room - static_cast<int>(characterCount(text)), 0));
  } else {
    text += row.state.empty() ? std::string("started") : row.state;
  }
  // Cut to room, so the row stays on one screen line and the erase count holds.
  return leftCharacters(text, static_cast<std::size_t>(room));
}

}  // namespace mv4700::cli
