#pragma once

#include <memory>
#include <string>

#include "firmware/firmware_image.h"
#include "firmware/transfer_watch.h"
#include "link/device_session.h"
#include "seams/outcome.h"
#include "settings/plain_fields.h"
#include "testmode/test_mode.h"
#include "testmode/test_window.h"
#include "web/api/page_backends.h"
#include "web/api/page_dialogs.h"
#include "web/api/page_status_box.h"

namespace mv4700::web {

class PageTestWindow final : public TestWindow {
 public:
  void setTestingLabelVisible(bool visible) override;
  void setFileAndProgMenusEnabled(bool enabled) override;
};

// True once the page asked the running transfer to stop (Module.mvStopRequested).
bool pageStopRequested();

// The tool behind the page: its backends, the session, the fields and test mode.
struct PageTool {
  explicit PageTool(std::unique_ptr<PageBackends> made)
      : backends(std::move(made)),
        session(backends->hid(), backends->serial(), status, backends->clock()),
        testMode(session, fields, testWindow) {}

  std::unique_ptr<PageBackends> backends;
  PageStatusBox status;
  PageDialogs dialogs;
  PlainFields fields;
  PageTestWindow testWindow;
  DeviceSession session;
  FirmwareImage firmware;
  TestMode testMode;
  std::string answer;  // the text the last call handed out, kept until the next
};

// The module's one tool, as a desktop program's main() holds its window.
std::unique_ptr<PageTool>& tool();

// Keeps `text` until the next call that hands one out; the page reads it.
const char* handOut(std::string text);

// The page hears that a call ended with `outcome`; returns it as a number.
int finish(Outcome outcome);

}  // namespace mv4700::web
