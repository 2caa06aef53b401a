/*
 * Reads standard input and writes questions straight through file descriptors with poll, read and
 * write, and switches a terminal to key-by-key input with termios.
 */
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "cli/terminal_input.h"

namespace mv4700::cli {

InputWait waitForInput(std::FILE* in, int milliseconds) {
  pollfd ready{::fileno(in), POLLIN, 0};
  // A timeout, an error or a signal all give Quiet, so the caller just looks again; end of input
  // shows up later as read returning 0.
  return ::poll(&ready, 1, milliseconds) > 0 ? InputWait::Ready : InputWait::Quiet;
}

long readInput(std::FILE* in, char* buffer, std::size_t size) {
  const ssize_t n = ::read(::fileno(in), buffer, size);
  // An interrupted read gives -1 so the caller asks again; any other error is reported as end of
  // input.
  if (n < 0 && errno == EINTR) return -1;
  return n < 0 ? 0 : static_cast<long>(n);
}

void writeAll(std::FILE* to, const std::string& bytes) {
  const int fd = ::fileno(to);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried; any other failure, or nothing written, gives up.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

struct KeyByKeyInput::Saved {
  int fd = -1;
  termios attributes{};
  bool active = false;
};

KeyByKeyInput::KeyByKeyInput(std::FILE* in) : saved_(std::make_unique<Saved>()) {
  saved_->fd = ::fileno(in);
  // Not a terminal, or attributes unreadable: active stays false and the destructor restores
  // nothing.
  if (!::isatty(saved_->fd) || ::tcgetattr(saved_->fd, &saved_->attributes) != 0) return;
  termios raw = saved_->attributes;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  // A read returns once one byte is there, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  saved_->active = ::tcsetattr(saved_->fd, TCSANOW, &raw) == 0;
}

KeyByKeyInput::~KeyByKeyInput() {
  if (saved_->active) ::tcsetattr(saved_->fd, TCSANOW, &saved_->attributes);
}

}  // namespace mv4700::cli
