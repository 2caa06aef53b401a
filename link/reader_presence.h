#pragma once

#include "link/quiet_session.h"

namespace mv4700 {

// Whether a reader answers now: the searches `like` allows (links, fixed
// speed), without a status line, on a session of its own, so the command's
// session is left as it was. Leaves the device and the port closed.
class ReaderPresence {
 public:
  explicit ReaderPresence(DeviceSession& like) : quiet_(like) {}

  bool readerAnswers();

 private:
  QuietSession quiet_;
};

// Tells a reader that is gone from one that restarts: after its update a
// reader is away for less than kGoneSeconds, so only an absence that long on
// end counts as the reader gone. Every watch judges by this one rule.
class ReaderAbsence {
 public:
  static constexpr double kGoneSeconds = 2.0;

  // The reader answered (or was being served) at `now`.
  explicit ReaderAbsence(double now) : lastSeen_(now) {}
  void seen(double now) { lastSeen_ = now; }
  bool gone(double now) const { return now - lastSeen_ >= kGoneSeconds; }

 private:
  double lastSeen_;
};

}  // namespace mv4700
