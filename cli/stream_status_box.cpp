#include "cli/stream_status_box.h"

#include <algorithm>

#include "cli/progress_bar.h"
#include "seams/text.h"

namespace mv4700::cli {

namespace {

// What a progress line keeps for the bar and its figures.
constexpr int kProgressRoom = 40;

}  // namespace

StreamStatusBox::~StreamStatusBox() {
  if (lines_ && !pending_.empty()) lines_(pending_);
}

void StreamStatusBox::write(const std::string& text) {
  if (lines_) {
    // Whole lines only: lines of two readers never mix.
    pending_ += text;
    std::size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
      const std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (!line.empty()) lines_(line);
    }
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stream_);
}

int StreamStatusBox::printX() const {
  return static_cast<int>(characterCount(openLine_)) * 120;
}

void StreamStatusBox::printLine(const std::string& text) {
  // A failure that ends the transfer's line goes below the bar, not after it.
  if (progressShown_ && !text.empty()) write("\n");
  write(text + '\n');
  refresh();
  openLine_.clear();
  progressShown_ = false;
  drawn_ = 0;
  ++linesDone_;
}

void StreamStatusBox::printOpen(const std::string& text) {
  if (progressShown_ && text == ".") return;
  write(text);
  openLine_ += text;
}

void StreamStatusBox::showProgress(std::int64_t sent, std::int64_t total, double elapsedSeconds,
                                   int columns, bool dumb) {
  if (progress_) {
    progress_(sent, total);
    progressShown_ = true;
    return;
  }
  const int room = std::max(columns - 1, 0);
  // The open line gives way where the bar would have no room.
  const std::string lead =
      leftCharacters(openLine_, static_cast<std::size_t>(std::max(room - kProgressRoom, 0))) + ' ';
  const std::size_t leadWidth = characterCount(lead);
  const std::string line =
      lead + progressBarText(sent, total, elapsedSeconds, room - static_cast<int>(leadWidth));
  const std::size_t width = characterCount(line);
  const std::string clearRest =
      dumb ? std::string(drawn_ > width ? drawn_ - width : 0, ' ') : std::string("\x1b[K");
  write('\r' + line + clearRest);
  drawn_ = width;
  refresh();
  progressShown_ = true;
}

void StreamStatusBox::note(const std::string& text) {
  const bool open = progressShown_ || !openLine_.empty();
  write((open ? "\n" : "") + text + '\n');
  if (open && !progressShown_) write(openLine_);
  refresh();
}

void StreamStatusBox::finish() {
  if (progressShown_ || !openLine_.empty()) printLine();
}

}  // namespace mv4700::cli
