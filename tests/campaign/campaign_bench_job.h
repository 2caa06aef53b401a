#pragma once

#include <QString>
#include <functional>

#include "tests/campaign/campaign_plan.h"
#include "tests/campaign/campaign_run.h"

namespace mv4700::testing {

// Whether the "All readers" window's bench has a job for `command`.
bool hasBenchJob(Command command);

// The step's command as the "All readers" window runs it, in process: the
// bench's search finds the reader on `port` (its only COM slot) with the
// parallel probe, and the bench job runs on the bench engine, on the
// product's serial backend. `file` is the settings file to write, or the
// image to flash. `tick` is called about every 20 ms with the seconds so far.
// The status is the command line's exit status for the job's outcome; `err`
// holds the reader's status lines; `out` the version text the version job
// counted. Past `bound` seconds the run is hung, and the engine is asked to
// stop; a job that does not end then ends the worker process.
CommandRun runBenchJob(Command command, const QString& port, const QString& file, double bound,
                       const std::function<void(double seconds)>& tick);

}  // namespace mv4700::testing
