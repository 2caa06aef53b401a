#include "web/api/browser_clock.h"

#include <emscripten.h>

#include <cmath>

namespace mv4700::web {

double BrowserClock::seconds() {
  return emscripten_get_now() / 1000.0;
}

void BrowserClock::sleepUntil(double until) {
  // A timer may fire early: sleep again for what is left.
  for (double left = until - seconds(); left > 0; left = until - seconds())
    emscripten_sleep(static_cast<unsigned>(std::ceil(left * 1000.0)));
}

}  // namespace mv4700::web
