#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mv4700::win32 {

// The Windows console as a command line meets it: its events, its width,
// its input and UTF-8 output. Descriptors are the C runtime's (0, 1, 2).

// Ctrl+C and Ctrl+Break are presses; a console closed, a logoff or a shutdown
// asks the program to end.
enum class ConsoleEvent { Press, Close };
// Runs on a thread Windows starts for the event; true when handled.
using ConsoleEventHandler = bool (*)(ConsoleEvent event);
// Installs the handler in front of the default one (which ends the program);
// nullptr takes it away again.
void setConsoleEventHandler(ConsoleEventHandler handler);
// Ends the process at once with `status`, from any thread (a console
// handler's included), without the C runtime's closing steps.
[[noreturn]] void endProcessNow(int status);
// Writes straight to the standard error handle: no lock a stopped thread
// may hold.
void writeStandardError(std::string_view bytes);

// Whether `fd` is a console (not a file, a pipe or the NUL device).
bool isConsole(int fd);
// The console window's width in columns; 80 when `fd` is no console.
int consoleColumns(int fd);
// Whether the console on `fd` follows control sequences (a redrawn line is
// otherwise cleared with blanks).
bool takesControlSequences(int fd);
// Standard output and error in binary mode, so that UTF-8 bytes pass the C
// runtime unchanged, on a console shown as UTF-8 (with control sequences
// where the console has them) and in a pipe as they are.
void useUtf8Output();

// The program's arguments in UTF-8 as they were typed (argv holds them in
// the ANSI code page, which loses what it cannot show).
std::vector<std::string> utf8Arguments();

// Standard input: waits up to `milliseconds` for something to read.
enum class InputWait { Ready, Quiet, Ended };
InputWait waitForInput(int fd, int milliseconds);
// Reads what is there: the count, 0 at the end, -1 when a press of Ctrl+C
// cut the read short (ask again).
long readInput(int fd, char* buffer, std::size_t size);

// While it lives, a console on standard input gives each key as it comes and
// does not echo it (a USB reader types into it); anything else is left alone.
class ConsoleKeys {
 public:
  explicit ConsoleKeys(int fd);
  ~ConsoleKeys();
  ConsoleKeys(const ConsoleKeys&) = delete;
  ConsoleKeys& operator=(const ConsoleKeys&) = delete;

 private:
  void* handle_ = nullptr;
  unsigned long saved_ = 0;
  bool active_ = false;
};

}  // namespace mv4700::win32
