#include "bench/reader_status_box.h"

namespace mv4700 {

ReaderStatusBox::~ReaderStatusBox() {
  // A piece left open ends with the reader's command.
  if (!open_.empty()) report_.statusLine(reader_, open_);
}

void ReaderStatusBox::clear() {
  if (!open_.empty()) report_.statusLine(reader_, open_);
  open_.clear();
}

void ReaderStatusBox::printLine(const std::string& text) {
  const std::string line = open_ + text;
  open_.clear();
  if (!line.empty()) report_.statusLine(reader_, line);
}

}  // namespace mv4700
