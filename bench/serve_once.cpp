/*
 * Runs a watch's rounds: search, serve identities not yet met, and let go of ended readers gone
 * long enough by ReaderAbsence, so a reader is served again only after it disappears and returns.
 */
#include "bench/serve_once.h"

#include <algorithm>
#include <list>

#include "link/reader_presence.h"
#include "seams/clock.h"

namespace mv4700 {

namespace {

struct Met {
  std::string identity;
  ReaderAbsence absence;
  bool ended = false;
};

}  // namespace

void serveEachOnce(const WatchSteps& steps, Clock& clock, double pollSeconds) {
  std::list<Met> met;  // in the order they were served
  while (!steps.stop()) {
    const double start = clock.seconds();
    const std::vector<std::string> found = steps.search();
    // Presence is stamped at the time the search returned.
    const double now = clock.seconds();
    for (const std::string& identity : found) {
      const auto known = std::find_if(met.begin(), met.end(),
                                      [&identity](const Met& m) { return m.identity == identity; });
      if (known != met.end()) {
        // A known identity is only marked seen, never served twice while it keeps answering.
        known->absence.seen(now);
        continue;
      }
      Met& m = met.emplace_back(Met{identity, ReaderAbsence(now)});
      steps.serve(identity);
      // There until the service began, or ended when it ran to its end here.
      m.absence.seen(clock.seconds());
    }
    for (auto it = met.begin(); it != met.end();) {
      if (!it->ended && steps.ended(it->identity)) it->ended = true;
      // A reader in service counts as present even when the search left it out.
      if (!it->ended) it->absence.seen(now);
      if (it->ended && it->absence.gone(now)) {
        steps.gone(it->identity);
        it = met.erase(it);
      } else {
        ++it;
      }
    }
    if (steps.stop()) break;
    // Sleeping until start plus pollSeconds keeps a slow round from lengthening the interval.
    clock.sleepUntil(start + pollSeconds);
  }
}

}  // namespace mv4700
