#pragma once

#include <string_view>

namespace mv4700::cli {

// The rule the platform's handlers follow (signals.cpp); they only install
// themselves and carry out its answer. Safe to call from a signal handler
// and from the console's handler thread.
enum class Interrupt { Press, Ending, BrokenPipe };
enum class Reaction {
  EndNow,   // outside a catching section: end as if nothing were installed
  Counted,  // counted; the code that can stop will look
  Warn,     // counted, and the transfer warning is to be written now
};
// `endingStatus` is the run's exit status for an Ending or a BrokenPipe.
Reaction interruptArrived(Interrupt kind, int endingStatus);

// A new run starts with nothing counted (SignalHandling's start).
void resetInterrupts();

// The warning a first press gets while a firmware transfer runs.
std::string_view transferWarningText();

}  // namespace mv4700::cli
