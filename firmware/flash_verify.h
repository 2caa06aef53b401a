#pragma once

#include <string>

namespace mv4700 {

struct DeviceSession;

// How long a flashed reader has to answer with its version: its program
// starts, and a USB reader comes back on the bus.
inline constexpr double kFlashedVersionSeconds = 20.0;

// What a reader said after its update.
struct FlashVerdict {
  enum class Kind { Verified, Mismatch, NotBack };
  Kind kind = Kind::NotBack;
  std::string reported;  // the version text the reader gave, when it came back
  double waited = 0;     // the seconds it was given
};

// After an update: waits up to `seconds` for the reader to answer again on
// the session's link and device (at any speed: its program may run at
// another than its loader's), asleep between tries, then compares the
// version text it reports with `expected`, the image's. Prints nothing: the
// front end says what came of it, with flashVerdictLine.
FlashVerdict awaitFlashedVersion(DeviceSession& session, const std::string& expected,
                                 double seconds = kFlashedVersionSeconds);

// The one line every front end shows for a verdict: "Verified: the reader
// reports TEXT", or "Verify failed: " and why.
std::string flashVerdictLine(const FlashVerdict& verdict, const std::string& expected);

}  // namespace mv4700
