/*
 * Maps the question's input and output onto the win32 console backend, with the same results the
 * POSIX side gives.
 */
#include "backends/win32/console.h"
#include "cli/terminal_input.h"

namespace mv4700::cli {

InputWait waitForInput(std::FILE* in, int milliseconds) {
  switch (win32::waitForInput(_fileno(in), milliseconds)) {
    case win32::InputWait::Ready:
      return InputWait::Ready;
    case win32::InputWait::Quiet:
      return InputWait::Quiet;
    case win32::InputWait::Ended:
      break;
  }
  // Any result other than Ready or Quiet is taken as the end of input.
  return InputWait::Ended;
}

long readInput(std::FILE* in, char* buffer, std::size_t size) {
  return win32::readInput(_fileno(in), buffer, size);
}

void writeAll(std::FILE* to, const std::string& bytes) {
  // Binary mode (main) makes the runtime's write pass every byte as it is.
  std::fflush(to);
  std::fwrite(bytes.data(), 1, bytes.size(), to);
  // Flushing after sends the bytes at once instead of leaving them buffered.
  std::fflush(to);
}

struct KeyByKeyInput::Saved {
  explicit Saved(int fd) : keys(fd) {}
  win32::ConsoleKeys keys;
};

KeyByKeyInput::KeyByKeyInput(std::FILE* in) : saved_(std::make_unique<Saved>(_fileno(in))) {}

KeyByKeyInput::~KeyByKeyInput() = default;

}  // namespace mv4700::cli
