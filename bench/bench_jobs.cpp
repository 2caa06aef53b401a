/*
 * Builds the ReaderJob closures a bench runs on every reader. Each job captures a shared_ptr to a
 * const copy made when the job is built, so one closure can run on many threads at once without
 * the caller's objects having to outlive it; each reader's lines go to its own status box.
 */
#include "bench/bench_jobs.h"

#include <memory>

#include "commands/confirmed_version.h"
#include "commands/verified_write.h"
#include "firmware/firmware_image.h"
#include "firmware/flash_verify.h"
#include "firmware/fwupdate.h"
#include "link/device_session.h"
#include "seams/dialogs.h"
#include "seams/status_box.h"
#include "seams/text.h"
#include "settings/plain_fields.h"

namespace mv4700 {

namespace {

// The answer the operator gave once for the whole bench.
class AnsweredOk final : public Dialogs {
 public:
  // Ignores every argument: any question, whatever its buttons, gets OK without being shown.
  Answer show(Icon, Buttons, const std::string&, const std::string&) override { return Answer::Ok; }
};

// Copies each field's text, tag, value, enabled and visible state, so the job holds a snapshot
// that later edits of `fields` do not reach.
PlainFields copyOf(const SettingsFields& fields) {
  PlainFields copy;
  for (Field f : kAllFields) {
    copy.setText(f, fields.text(f));
    copy.setTag(f, fields.tag(f));
    copy.setValue(f, fields.value(f));
    copy.setEnabled(f, fields.enabled(f));
    copy.setVisible(f, fields.visible(f));
  }
  return copy;
}

void say(DeviceSession& session, const std::string& line) {
  session.status.printLine(line);
  session.status.refresh();
}

// After the flash: the reader's program answers with the image's version.
Outcome checkFlashedVersion(DeviceSession& session, const FirmwareImage& image) {
  const FlashVerdict verdict = awaitFlashedVersion(session, image.fwText);
  say(session, flashVerdictLine(verdict, image.fwText));
  return verdict.kind == FlashVerdict::Kind::Verified ? Outcome::Done : Outcome::Failed;
}

}  // namespace

ReaderJob writeSettingsJob(const SettingsFields& fields) {
  const auto written = std::make_shared<const PlainFields>(copyOf(fields));
  return [written](DeviceSession& session, TransferWatch&) {
    const VerifiedWrite result = writeVerifiedSettings(session, *written);
    for (const FieldDifference& d : result.differences) say(session, differenceLine(d));
    // The verified line needs a comparison to have happened as well as no differences; an empty
    // difference list alone does not print it.
    if (result.compared && result.differences.empty()) say(session, verifiedLine());
    return ReaderJobResult{result.outcome, 0};
  };
}

ReaderJob readVersionJob() {
  return [](DeviceSession& session, TransferWatch&) {
    return ReaderJobResult{readConfirmedVersion(session), 0};
  };
}

ReaderJob resetJob() {
  return [](DeviceSession& session, TransferWatch&) {
    AnsweredOk confirmed;
    const VerifiedWrite result = resetVerifiedSettings(session, confirmed);
    for (const FieldDifference& d : result.differences) say(session, differenceLine(d));
    return ReaderJobResult{result.outcome, 0};
  };
}

ReaderJob flashJob(const FirmwareImage& image) {
  const auto checked = std::make_shared<const FirmwareImage>(image);
  return [checked](DeviceSession& session, TransferWatch& watch) {
    // Each run flashes its own copy because flashCheckedImage takes a non-const image; the version
    // check reads the shared copy, which no run can change.
    const auto own = std::make_unique<FirmwareImage>(*checked);
    Outcome outcome = flashCheckedImage(session, *own, &watch);
    // When the operator asked to stop, the version wait is skipped even after a Done flash.
    if (outcome == Outcome::Done && !watch.stopRequested())
      outcome = checkFlashedVersion(session, *checked);
    return ReaderJobResult{outcome, 0};
  };
}

std::string benchSummary(int readers, int done, int failed, int declined) {
  // Example: benchSummary(1, 1, 0) gives "1 reader: 1 done, 0 failed"; a declined count of 0 adds
  // nothing.
  std::string line = decimalText(readers) + (readers == 1 ? " reader: " : " readers: ") +
                     decimalText(done) + " done, " + decimalText(failed) + " failed";
  if (declined > 0) line += ", " + decimalText(declined) + " declined";
  return line;
}

}  // namespace mv4700
