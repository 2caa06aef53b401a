// The page's API: one exported call per command of the main window. Each
// runs the core's own function; its status lines, questions and progress
// reach the page as events while it runs (the core suspended at each wait),
// and its outcome (seams/outcome.h, as a number) is the call's result and a
// "done" event. One call at a time: the page waits for each.
#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "commands/commands.h"
#include "commands/release_notes.h"
#include "firmware/fwupdate.h"
#include "firmware/transfer_watch.h"
#include "seams/program_name.h"
#include "settings/default_fields.h"
#include "settings/settings_file.h"
#include "web/api/page_events.h"
#include "web/api/page_fields.h"
#include "web/api/page_tool.h"

namespace mv4700::web {
namespace {

class PageWatch final : public TransferWatch {
 public:
  void progress(std::int64_t sent, std::int64_t total) override {
    if (parts_.next(sent, total))
      emitEvent("progress", {}, static_cast<double>(sent), static_cast<double>(total));
  }
  bool stopRequested() override { return pageStopRequested(); }

 private:
  ProgressParts parts_;
};

}  // namespace
}  // namespace mv4700::web

using namespace mv4700;
using namespace mv4700::web;

extern "C" {

// 1 when the tool runs on the backends of `mode` (see makePageBackends).
EMSCRIPTEN_KEEPALIVE int mv_start(int mode, int slot) {
  auto backends = makePageBackends(mode, slot);
  if (!backends) return 0;
  tool().reset();
  tool() = std::make_unique<PageTool>(std::move(backends));
  return 1;
}

// What the page needs to know before it asks for a device: the reader's USB
// ids (the WebHID filter) and the program's name.
EMSCRIPTEN_KEEPALIVE const char* mv_about() {
  return handOut(nlohmann::json{
      {"vendorId", kReaderVendorId}, {"productId", kReaderProductId}, {"name", kProgramName}}
                     .dump());
}

EMSCRIPTEN_KEEPALIVE const char* mv_fields() {
  return handOut(fieldsJson(tool()->fields));
}

EMSCRIPTEN_KEEPALIVE int mv_set_field(int index, const char* text) {
  return setFieldFromPage(tool()->fields, index, text) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int mv_write_settings() {
  return finish(writeSettings(tool()->session, tool()->fields));
}

EMSCRIPTEN_KEEPALIVE int mv_read_settings() {
  return finish(readSettings(tool()->session, tool()->fields));
}

EMSCRIPTEN_KEEPALIVE int mv_reset() {
  return finish(resetReader(tool()->session, tool()->dialogs));
}

EMSCRIPTEN_KEEPALIVE int mv_read_version() {
  return finish(readVersion(tool()->session));
}

EMSCRIPTEN_KEEPALIVE int mv_clear_fields() {
  clearAllFields(tool()->fields, tool()->status, tool()->dialogs);
  return finish(Outcome::Done);
}

EMSCRIPTEN_KEEPALIVE int mv_release_notes() {
  showReleaseNotes(tool()->status, tool()->dialogs);
  return finish(Outcome::Done);
}

// The file calls take a path in the page's in-memory file system, where the
// page put the operator's file or takes the saved one from.
EMSCRIPTEN_KEEPALIVE int mv_open_settings(const char* path) {
  return finish(Loadsettings(path, tool()->fields, tool()->status, tool()->dialogs));
}

EMSCRIPTEN_KEEPALIVE int mv_save_settings(const char* path) {
  return finish(Savesettings(path, tool()->fields, tool()->status, tool()->dialogs));
}

EMSCRIPTEN_KEEPALIVE int mv_firmware_update(const char* path) {
  PageWatch watch;
  return finish(Fwupdate(tool()->session, tool()->firmware, tool()->dialogs, path, &watch));
}

EMSCRIPTEN_KEEPALIVE void mv_start_test() {
  tool()->testMode.startTest();
}

EMSCRIPTEN_KEEPALIVE void mv_end_test() {
  tool()->testMode.endTest();
}

EMSCRIPTEN_KEEPALIVE void mv_key_typed(const char* text) {
  tool()->testMode.keyTyped(text);
}

// Between commands, as the window's event loop: the serial line's news.
EMSCRIPTEN_KEEPALIVE void mv_poll() {
  tool()->backends->poll();
}

EMSCRIPTEN_KEEPALIVE const char* mv_emulator(const char* request) {
  return handOut(tool()->backends->emulator(request));
}

}  // extern "C"
