/*
 * Console width, and whether standard error (descriptor 2) takes control sequences, both from the
 * win32 backend.
 */
#include "backends/win32/console.h"
#include "cli/terminal_size.h"

namespace mv4700::cli {

int terminalColumns(int fd) {
  return win32::consoleColumns(fd);
}

bool dumbTerminal() {
  return !win32::takesControlSequences(2);
}

}  // namespace mv4700::cli
