#pragma once

#include <functional>
#include <string>
#include <vector>

namespace mv4700 {

class Clock;

// What a watch does in its rounds. A reader is known by an identity it keeps,
// across the restart after its update too.
struct WatchSteps {
  // The identities of the readers that answer now.
  std::function<std::vector<std::string>()> search;
  // Serves a reader just found: starts its service, or runs it to its end.
  std::function<void(const std::string& identity)> serve;
  // Whether the reader's service has ended.
  std::function<bool(const std::string& identity)> ended;
  // A served reader has been gone a while: it is served again once it answers.
  std::function<void(const std::string& identity)> gone;
  std::function<bool()> stop;
};

// The rule of every watch: each reader that answers is served as soon as it
// does, and once; a reader in service counts as there, and one that was
// served is served again only after it has been gone (by ReaderAbsence's
// rule) and comes back. Rounds until `stop`: a search, each new reader
// served, the served readers gone a while let go. A round begins
// `pollSeconds` after the one before began at the soonest, asleep on `clock`
// meanwhile.
void serveEachOnce(const WatchSteps& steps, Clock& clock, double pollSeconds);

}  // namespace mv4700
