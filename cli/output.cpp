/*
 * Writes results to a stream, or, under --all, hands plain lines to a callback. With --json, plain
 * lines are dropped and fields gather into one object that finish prints.
 */
#include "cli/output.h"

#include <cerrno>
#include <utility>

namespace mv4700::cli {

void Output::write(std::string_view bytes) {
  // Once a write fails, later writes are dropped, so failed() keeps the first errno. errno is
  // cleared beforehand, and EIO stands in when the library set none.
  if (failure_ != 0 || !stream_) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size() ||
      std::fflush(stream_) != 0)
    failure_ = errno != 0 ? errno : EIO;
}

void Output::line(const std::string& text) {
  if (json_) return;
  if (lines_)
    lines_(text);
  else
    write(text + '\n');
}

Json Output::takeFields() {
  return std::exchange(fields_, Json::object());
}

void Output::objectLine(const Json& object) {
  wroteObject_ = true;
  write(jsonLine(object) + '\n');
}

void Output::finish() {
  if (json_) objectLine(fields_);
}

}  // namespace mv4700::cli
