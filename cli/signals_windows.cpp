// Ctrl+C, Ctrl+Break and a closing console on Windows, handled by the rule in
// interrupt_rule.h with the statuses a POSIX system gives.
#include "backends/win32/console.h"
#include "cli/exit_status.h"
#include "cli/interrupt_rule.h"
#include "cli/signals.h"

namespace mv4700::cli {

namespace {

bool onConsoleEvent(win32::ConsoleEvent event) {
  const bool press = event == win32::ConsoleEvent::Press;
  const int status = press ? exit_status::kInterrupted : exit_status::kHungUp;
  switch (interruptArrived(press ? Interrupt::Press : Interrupt::Ending, status)) {
    case Reaction::EndNow:
      win32::endProcessNow(status);
    case Reaction::Warn:
      win32::writeStandardError(transferWarningText());
      return true;
    case Reaction::Counted:
      return true;
  }
  return true;
}

}  // namespace

struct SignalHandling::Installed {};

SignalHandling::SignalHandling() : installed_(std::make_unique<Installed>()) {
  resetInterrupts();
  win32::setConsoleEventHandler(onConsoleEvent);
}

SignalHandling::~SignalHandling() {
  win32::setConsoleEventHandler(nullptr);
}

}  // namespace mv4700::cli
