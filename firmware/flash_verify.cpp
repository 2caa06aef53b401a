/*
 * Waits for a flashed reader to answer with its version and turns the result into the one status
 * line. awaitFlashedVersion polls a quiet copy of the session until it gets a reply or the
 * deadline passes, and flashVerdictLine words the verdict it returns.
 */
#include "firmware/flash_verify.h"

#include <algorithm>

#include "commands/confirmed_version.h"
#include "firmware/seconds_text.h"
#include "link/device_session.h"
#include "link/quiet_session.h"
#include "seams/clock.h"
#include "seams/text.h"

namespace mv4700 {

namespace {
constexpr double kRetrySeconds = 1.0;
}  // namespace

FlashVerdict awaitFlashedVersion(DeviceSession& session, const std::string& expected,
                                 double seconds) {
  // The tries run quietly on the same backends and the same device, at any
  // speed, and a text counts once two reads agree on it.
  QuietSession quiet(session);
  // The baud code is unset so the probe can find the program at any speed, and the USB search is
  // pinned to the place the USB transfer's close recorded.
  DeviceSession& probe = quiet.session();
  probe.serial.fixedBaudCode.reset();
  probe.usb.pinTo(session.flashedUsbLocation);
  Clock& clock = session.clock;
  const double deadline = clock.seconds() + seconds;
  for (;;) {
    // A read is tried before the deadline is checked, so a wait of 0 seconds still asks once. A
    // Done with an empty reply counts as no answer.
    if (readConfirmedVersion(probe) == Outcome::Done && !probe.replyText.empty()) {
      const std::string reported = trimmed(probe.replyText);
      return {reported == trimmed(expected) ? FlashVerdict::Kind::Verified
                                            : FlashVerdict::Kind::Mismatch,
              reported, seconds};
    }
    const double now = clock.seconds();
    if (now >= deadline) return {FlashVerdict::Kind::NotBack, {}, seconds};
    // Sleeps one second between tries but never past the deadline: the last sleep ends at the
    // deadline, one more read follows, and then NotBack is returned.
    clock.sleepUntil(std::min(deadline, now + kRetrySeconds));
  }
}

std::string flashVerdictLine(const FlashVerdict& verdict, const std::string& expected) {
  switch (verdict.kind) {
    case FlashVerdict::Kind::Verified:
      return "Verified: the reader reports " + verdict.reported;
    case FlashVerdict::Kind::Mismatch:
      return "Verify failed: the reader reports " + verdict.reported + ", the image holds " +
             expected;
    case FlashVerdict::Kind::NotBack:
      break;
  }
  // NotBack falls out of the switch to here. `waited` holds the seconds given, so the default wait
  // shows as "20 s".
  return "Verify failed: the reader did not come back within " + secondsText(verdict.waited) + " s";
}

}  // namespace mv4700
