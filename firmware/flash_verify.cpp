#include "firmware/flash_verify.h"

#include <algorithm>

#include "commands/confirmed_version.h"
#include "link/device_session.h"
#include "link/quiet_session.h"
#include "seams/clock.h"
#include "seams/qt_bridge.h"

namespace mv4700 {

namespace {
constexpr double kRetrySeconds = 1.0;
}  // namespace

FlashVerdict awaitFlashedVersion(DeviceSession& session, const QString& expected, double seconds) {
  // The tries run quietly on the same backends and the same device, at any
  // speed, and a text counts once two reads agree on it.
  QuietSession quiet(session);
  DeviceSession& probe = quiet.session();
  probe.serial.fixedBaudCode.reset();
  probe.usb.pinTo(session.flashedUsbLocation);
  Clock& clock = session.clock;
  const double deadline = clock.seconds() + seconds;
  for (;;) {
    if (readConfirmedVersion(probe) == Outcome::Done && !probe.replyText.empty()) {
      const QString reported = qt(probe.replyText).trimmed();
      return {reported == expected.trimmed() ? FlashVerdict::Kind::Verified
                                             : FlashVerdict::Kind::Mismatch,
              reported, seconds};
    }
    const double now = clock.seconds();
    if (now >= deadline) return {FlashVerdict::Kind::NotBack, {}, seconds};
    clock.sleepUntil(std::min(deadline, now + kRetrySeconds));
  }
}

QString flashVerdictLine(const FlashVerdict& verdict, const QString& expected) {
  switch (verdict.kind) {
    case FlashVerdict::Kind::Verified:
      return QStringLiteral("Verified: the reader reports ") + verdict.reported;
    case FlashVerdict::Kind::Mismatch:
      return QStringLiteral("Verify failed: the reader reports %1, the image holds %2")
          .arg(verdict.reported, expected);
    case FlashVerdict::Kind::NotBack:
      break;
  }
  return QStringLiteral("Verify failed: the reader did not come back within %1 s")
      .arg(verdict.waited);
}

}  // namespace mv4700
