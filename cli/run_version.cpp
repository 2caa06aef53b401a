/*
 * Reads the reader's confirmed version and, only when that succeeds, prints it and stores it in
 * the JSON under "version"; every outcome still maps through exitStatus().
 */
#include "cli/output.h"
#include "cli/run_context.h"
#include "commands/confirmed_version.h"
#include "link/device_session.h"

namespace mv4700::cli {

int runVersion(RunContext& run) {
  const Outcome outcome = readConfirmedVersion(run.session);
  if (outcome == Outcome::Done) {
    const std::string version = run.session.replyText;
    run.output.line(version);
    run.output.fields()["version"] = version;
  }
  return run.exitStatus(outcome);
}

}  // namespace mv4700::cli
