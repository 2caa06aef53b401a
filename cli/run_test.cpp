#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "cli/exit_status.h"
#include "cli/id_lines.h"
#include "cli/output.h"
#include "cli/run_context.h"
#include "cli/signals.h"
#include "cli/stream_status_box.h"
#include "cli/terminal_input.h"
#include "link/device_session.h"
#include "seams/clock.h"
#include "settings/plain_fields.h"
#include "testmode/test_mode.h"
#include "testmode/test_window.h"

namespace mv4700::cli {

namespace {

constexpr int kIdlePollMs = 20;

// No window to lock.
class NoWindow final : public TestWindow {
 public:
  void setTestingLabelVisible(bool) override {}
  void setFileAndProgMenusEnabled(bool) override {}
};

// What arrived from the reader since the last call: typed keys on USB, bytes
// on the serial port. Waits a little when nothing came. `lost` when the
// source is gone.
std::string takeArrived(RunContext& run, bool usb, bool& lost) {
  if (usb) {
    const InputWait wait = waitForInput(run.io.in, kIdlePollMs);
    if (wait == InputWait::Quiet) return {};
    char chunk[256];
    const long n = wait == InputWait::Ended ? 0 : readInput(run.io.in, chunk, sizeof chunk);
    if (n < 0) return {};
    if (n == 0) {
      lost = true;  // end of input: nobody can type any more
      return {};
    }
    return std::string(chunk, static_cast<std::size_t>(n));
  }
  SerialService& port = run.session.serial.port();
  const int waiting = port.inBufferCount();
  if (port.lastError() != 0) {
    lost = true;
    return {};
  }
  if (waiting > 0) return textOf(port.input());
  std::this_thread::sleep_for(std::chrono::milliseconds(kIdlePollMs));
  return {};
}

}  // namespace

int runTest(RunContext& run) {
  const InterruptCatcher catcher;
  DeviceSession& s = run.session;
  PlainFields fields;
  NoWindow window;
  TestMode mode(s, fields, window);
  // The IDs are cut into lines here, not drawn into the box.
  s.serial.port().setReceiveHandler(nullptr);
  mode.startTest();
  const bool usb = s.linkState() == link_state::kUsb;
  if (!usb && s.linkState() != link_state::kTest232) return exit_status::kNoReader;

  std::optional<KeyByKeyInput> raw;
  if (usb) raw.emplace(run.io.in);
  s.serial.port().clearError();
  IdLines lines;
  Json ids = Json::array();
  bool lost = false;
  const auto show = [&](const std::string& id) {
    run.output.line(id);
    ids.push_back(id);
  };
  const auto enough = [&] {
    return run.invocation.count && ids.size() >= static_cast<std::size_t>(*run.invocation.count);
  };
  while (InterruptCatcher::count() == 0 && !lost && !enough() && !run.output.failed()) {
    const std::string arrived = takeArrived(run, usb, lost);
    const double now = run.devices.clock.seconds();
    for (const std::string& id : lines.feed(arrived, now)) {
      if (!enough()) show(id);
    }
    if (const std::string id = lines.takeAfterPause(now); !id.empty() && !enough()) show(id);
  }
  run.output.fields()["ids"] = ids;
  if (lost && !usb) {
    // The test mode's own line ends it, as in the window.
    mode.serialLineLost();
    return exit_status::kReaderFailed;
  }
  mode.endTest();
  if (lost) {
    // Nobody can type any more: the count was not reached.
    run.status.note("mv4700: standard input ended.");
    return exit_status::kReaderFailed;
  }
  return exit_status::kDone;
}

}  // namespace mv4700::cli
