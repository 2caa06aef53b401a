// The signals of a POSIX system, handled by the rule in interrupt_rule.h.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "cli/interrupt_rule.h"
#include "cli/signals.h"

namespace mv4700::cli {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void onSignal(int signal) {
  const Interrupt kind = signal == SIGINT    ? Interrupt::Press
                         : signal == SIGPIPE ? Interrupt::BrokenPipe
                                             : Interrupt::Ending;
  switch (interruptArrived(kind, 128 + signal)) {
    case Reaction::EndNow:
      // As if nothing were installed: the default action ends the program
      // once the handler returns.
      std::signal(signal, SIG_DFL);
      std::raise(signal);
      return;
    case Reaction::Warn: {
      const int saved = errno;
      const std::string_view warning = transferWarningText();
      const ssize_t written = ::write(STDERR_FILENO, warning.data(), warning.size());
      static_cast<void>(written);
      errno = saved;
      return;
    }
    case Reaction::Counted:
      return;
  }
}

}  // namespace

struct SignalHandling::Installed {
  struct sigaction previous[std::size(kSignals)]{};
};

SignalHandling::SignalHandling() : installed_(std::make_unique<Installed>()) {
  resetInterrupts();
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a sleeping wait wakes up to look
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    sigaction(kSignals[i], &action, &installed_->previous[i]);
}

SignalHandling::~SignalHandling() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    sigaction(kSignals[i], &installed_->previous[i], nullptr);
}

}  // namespace mv4700::cli
