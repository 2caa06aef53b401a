/*
 * Decides, from the signal handler, what each interrupt does, through atomic counters shared with
 * the rest of the run. InterruptCatcher and TransferWarning raise a scope count while they live.
 * interruptArrived reads those counts to end now, count or warn. count(), endingStatus() and
 * shown() read what the handler left, and resetInterrupts clears the per-run counts but not the
 * scope counts.
 */
#include "cli/signals.h"

#include <atomic>

#include "cli/interrupt_rule.h"

namespace mv4700::cli {

namespace {

// The handler's counters: the only state it shares with the program.
std::atomic<int> presses{0};
// The status an ending request or broken pipe gives the run; 0 until one arrives.
std::atomic<int> ending{0};
// Live InterruptCatcher sections; above zero, presses are counted instead of ending the program.
std::atomic<int> catching{0};
std::atomic<int> warnOnFirst{0};  // transfers past their erase (several under --all)
// Set only when the first press of a run met a live TransferWarning.
std::atomic<bool> warned{false};

constexpr char kWarning[] =
    "\nmv4700: the firmware transfer is running. Stopping it leaves the reader without a "
    "working program until a new update finishes. Press Ctrl+C again to stop.\n";

}  // namespace

Reaction interruptArrived(Interrupt kind, int endingStatus) {
  // A broken pipe is counted even outside any section.
  if (kind != Interrupt::BrokenPipe && catching.load() == 0) return Reaction::EndNow;
  // Ending requests and broken pipes both store the status and count as two presses.
  if (kind != Interrupt::Press) {
    ending.store(endingStatus);
    presses.fetch_add(2);
    return Reaction::Counted;
  }
  // Only the run's very first press can warn, since fetch_add returns the count before it.
  if (presses.fetch_add(1) == 0 && warnOnFirst.load() > 0) {
    warned.store(true);
    return Reaction::Warn;
  }
  return Reaction::Counted;
}

std::string_view transferWarningText() {
  // Leaves out the array's terminating NUL.
  return {kWarning, sizeof kWarning - 1};
}

int SignalHandling::endingStatus() {
  return ending.load();
}

InterruptCatcher::InterruptCatcher() {
  catching.fetch_add(1);
}

InterruptCatcher::~InterruptCatcher() {
  catching.fetch_sub(1);
}

int InterruptCatcher::count() {
  return presses.load();
}

TransferWarning::TransferWarning() {
  warnOnFirst.fetch_add(1);
}

TransferWarning::~TransferWarning() {
  warnOnFirst.fetch_sub(1);
}

bool TransferWarning::shown() {
  return warned.load();
}

// Catching and warnOnFirst follow the objects' lifetimes, so only the run's counts are cleared.
void resetInterrupts() {
  presses = 0;
  ending = 0;
  warned = false;
}

}  // namespace mv4700::cli
