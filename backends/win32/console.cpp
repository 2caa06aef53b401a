/*
 * Connects the C runtime's descriptors to the Windows console. Console events reach the program
 * through onControl, which forwards them to a plain function pointer held in one atomic; that
 * atomic is the only state shared with the thread Windows starts for the event. The query helpers
 * turn a descriptor into its OS handle and ask the console API, treating any failure as "not a
 * console". Input waiting picks a method by handle type, because pipes, consoles and files each
 * need a different test. ConsoleKeys switches the input mode for its own lifetime and restores it
 * afterwards.
 */
#include "backends/win32/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <atomic>
#include <cstdio>

namespace mv4700::win32 {

namespace {

// The handler the console thread calls: the only state shared with it.
std::atomic<ConsoleEventHandler> installed{nullptr};

// The handler is loaded afresh on every event, so one removed in the meantime gives FALSE. FALSE
// passes the event on to the next handler in Windows' chain, which may be the default one that
// ends the process.
BOOL WINAPI onControl(DWORD event) {
  const ConsoleEventHandler handler = installed.load();
  if (!handler) return FALSE;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return handler(ConsoleEvent::Press) ? TRUE : FALSE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return handler(ConsoleEvent::Close) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

// _get_osfhandle gives -1 for a descriptor with no handle; mapping it to INVALID_HANDLE_VALUE
// makes the console calls below fail, which their callers read as "not a console".
HANDLE handleOf(int fd) {
  const intptr_t handle = _get_osfhandle(fd);
  return handle == -1 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
}

}  // namespace

void setConsoleEventHandler(ConsoleEventHandler handler) {
  // Registration with Windows changes only on a null-to-handler or handler-to-null transition.
  // Swapping one handler for another keeps the single registration, and onControl picks up the new
  // pointer on the next event.
  const ConsoleEventHandler before = installed.exchange(handler);
  if (handler && !before) SetConsoleCtrlHandler(onControl, TRUE);
  if (!handler && before) SetConsoleCtrlHandler(onControl, FALSE);
}

void endProcessNow(int status) {
  // TerminateProcess skips the DLL detach and atexit steps that ExitProcess would run, so no lock
  // held by a stopped thread is waited on.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  ExitProcess(static_cast<UINT>(status));  // not reached
}

void writeStandardError(std::string_view bytes) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  // With no standard error handle, as in a process started detached, the bytes are dropped. A
  // partial write is not retried.
  if (err != nullptr && err != INVALID_HANDLE_VALUE)
    WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool isConsole(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(handleOf(fd), &mode) != 0;
}

int consoleColumns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(handleOf(fd), &info)) return 80;
  // srWindow is the visible window, not the wider buffer. For example, Left 0 and Right 119 give
  // 120 columns.
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 80;
}

bool takesControlSequences(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(handleOf(fd), &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void useUtf8Output() {
  // The C runtime would otherwise turn each "\n" into "\r\n" and, on a
  // console, pass UTF-8 through the code page byte by byte.
  std::fflush(stdout);
  std::fflush(stderr);
  // Both streams are flushed before the mode change so that text already buffered leaves under the
  // old translation.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  for (const int fd : {1, 2}) {
    DWORD mode = 0;
    const HANDLE handle = handleOf(fd);
    // Only handles that are consoles get a new mode; pipes and files fail GetConsoleMode and are
    // left untouched.
    if (GetConsoleMode(handle, &mode))
      SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

std::vector<std::string> utf8Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return arguments;
  for (int i = 0; i < count; ++i) {
    // A length of -1 makes the size include the terminating zero, so "ab" needs 3. If conversion
    // fails the size is 0, the string holds a single zero, and the resize below leaves an empty
    // argument.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
    text.resize(text.size() - 1);  // the terminating zero
    arguments.push_back(std::move(text));
  }
  LocalFree(wide);
  return arguments;
}

InputWait waitForInput(int fd, int milliseconds) {
  const HANDLE in = handleOf(fd);
  if (in == INVALID_HANDLE_VALUE) return InputWait::Ended;
  switch (GetFileType(in)) {
    case FILE_TYPE_PIPE: {
      // A pipe cannot be waited on: look, and sleep out the wait when empty.
      DWORD waiting = 0;
      // PeekNamedPipe fails once the writing end is closed, and that is reported as the end of
      // input.
      if (!PeekNamedPipe(in, nullptr, 0, nullptr, &waiting, nullptr)) return InputWait::Ended;
      if (waiting > 0) return InputWait::Ready;
      // The whole wait is slept even if data arrives partway through; the caller sees Quiet and
      // asks again.
      Sleep(static_cast<DWORD>(milliseconds));
      return InputWait::Quiet;
    }
    case FILE_TYPE_CHAR: {
      DWORD mode = 0;
      if (!GetConsoleMode(in, &mode)) return InputWait::Ready;  // NUL, a serial line
      return WaitForSingleObject(in, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0
                 ? InputWait::Ready
                 : InputWait::Quiet;
    }
    default:
      return InputWait::Ready;  // a file: the read says what is there
  }
}

long readInput(int fd, char* buffer, std::size_t size) {
  const HANDLE in = handleOf(fd);
  DWORD got = 0;
  if (ReadFile(in, buffer, static_cast<DWORD>(size), &got, nullptr)) {
    // A console read that Ctrl+C cut short returns nothing, as if at its end.
    DWORD mode = 0;
    // A successful read of 0 bytes that was not aborted is the end of input and returns 0.
    if (got == 0 && GetConsoleMode(in, &mode) && GetLastError() == ERROR_OPERATION_ABORTED)
      return -1;
    return static_cast<long>(got);
  }
  // Any failure other than an abort is also treated as the end.
  return GetLastError() == ERROR_OPERATION_ABORTED ? -1 : 0;
}

ConsoleKeys::ConsoleKeys(int fd) : handle_(handleOf(fd)) {
  DWORD mode = 0;
  // If fd is no console, active_ stays false and the destructor does nothing.
  if (!GetConsoleMode(handle_, &mode)) return;
  saved_ = mode;
  // Processed input stays on, so Ctrl+C still raises the console event instead of arriving as a
  // key.
  active_ = SetConsoleMode(handle_,
                           mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) != 0;
}

ConsoleKeys::~ConsoleKeys() {
  // The exact saved mode is restored, and only when the change succeeded.
  if (active_) SetConsoleMode(handle_, saved_);
}

}  // namespace mv4700::win32
