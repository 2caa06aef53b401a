#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace mv4700::cli {

// Standard input and the unbuffered writes of a question, as each platform
// gives them (terminal_input_posix.cpp, terminal_input_windows.cpp).

enum class InputWait { Ready, Quiet, Ended };
// Waits up to `milliseconds` for something to read on `in`; a signal or a
// press of Ctrl+C may end the wait early.
InputWait waitForInput(std::FILE* in, int milliseconds);
// Reads what is there: the count, 0 at the end of input, -1 when a signal cut
// the read short (ask again).
long readInput(std::FILE* in, char* buffer, std::size_t size);
// Writes all of `bytes` past the stream's buffer, at once.
void writeAll(std::FILE* to, const std::string& bytes);

// While it lives, a terminal on `in` gives each key as it comes and does not
// echo it (a USB reader types into it); anything else is left alone.
class KeyByKeyInput {
 public:
  explicit KeyByKeyInput(std::FILE* in);
  ~KeyByKeyInput();
  KeyByKeyInput(const KeyByKeyInput&) = delete;
  KeyByKeyInput& operator=(const KeyByKeyInput&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace mv4700::cli
