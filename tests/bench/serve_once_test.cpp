// The rule every watch serves by, on a clock that jumps over the waits: a
// reader is served once while it stays, again only once it was gone.
#include "bench/serve_once.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_clock.h"

namespace mv4700::testing {
namespace {

struct Case {
  const char* name;
  std::function<bool(double t)> answers;  // whether the reader answers at `t` seconds
  double serviceSeconds;
  bool withinServe;  // the service runs to its end before serve returns
  int served;
  int gone;
};

TEST(ServeEachOnceTest, ServesAReaderOnceUntilItWasGone) {
  const Case cases[] = {
      {"answers all along", [](double) { return true; }, 0, true, 1, 0},
      {"never answers", [](double) { return false; }, 0, true, 0, 0},
      {"away less than the rule's while (a restart)", [](double t) { return t < 3 || t >= 4.5; }, 0,
       true, 1, 0},
      {"gone and back", [](double t) { return t < 3 || t >= 6; }, 0, true, 2, 1},
      {"gone for good", [](double t) { return t < 3; }, 0, true, 1, 1},
      // While it is served its search leaves it alone: in service it is there.
      {"silent while served", [](double t) { return t < 1 || t >= 6; }, 5, false, 1, 0},
      // The absence counts from the service's end, not from its start.
      {"away a moment after a long service", [](double t) { return t < 5 || t >= 6; }, 5, true, 1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClock clock;
    const double begin = clock.peek();
    const auto at = [&] { return clock.peek() - begin; };
    int served = 0;
    int gone = 0;
    double serviceEnds = -1;
    WatchSteps steps;
    steps.search = [&]() -> std::vector<std::string> {
      const bool inService = at() < serviceEnds;
      if (!inService && c.answers(at())) return {"A"};
      return {};
    };
    steps.serve = [&](const std::string& id) {
      EXPECT_EQ(id, "A");
      ++served;
      serviceEnds = at() + c.serviceSeconds;
      if (c.withinServe) clock.advance(c.serviceSeconds);
    };
    steps.ended = [&](const std::string&) { return at() >= serviceEnds; };
    steps.gone = [&](const std::string&) { ++gone; };
    steps.stop = [&] { return at() >= 10; };
    serveEachOnce(steps, clock, 0.5);
    EXPECT_EQ(served, c.served);
    EXPECT_EQ(gone, c.gone);
  }
}

}  // namespace
}  // namespace mv4700::testing
