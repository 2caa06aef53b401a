#pragma once

#include "sim/sim_hid.h"
#include "sim/sim_serial.h"
#include "tests/support/recording_status_box.h"
#include "tests/support/test_clock.h"

namespace mv4700::testing {

// The in-process emulator a session talks to, on a test clock: USB readers
// and COM slots that tests fill, and a status box that records.
struct SimRig {
  TestClock clock;
  SimHidLibrary hid{clock};
  SimSerialService serial{clock};
  RecordingStatusBox box;
};

}  // namespace mv4700::testing
