#pragma once

#include "seams/clock.h"

namespace mv4700::web {

// The page's clock: a sleep suspends the core and gives the browser its turn
// (its events, the transports' promises) until the time has come.
class BrowserClock final : public Clock {
 public:
  double seconds() override;
  void sleepUntil(double until) override;
};

}  // namespace mv4700::web
