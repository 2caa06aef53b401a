/*
 * Connects the page's tool to page events: window changes go out as events, the stop flag comes
 * in, and each call's end is reported.
 */
#include "web/api/page_tool.h"

#include <emscripten.h>

#include "web/api/page_events.h"

namespace mv4700::web {
namespace {

// clang-format off
EM_JS(int, js_stop_requested, (), {
  return Module.mvStopRequested ? 1 : 0;
});
// clang-format on

}  // namespace

void PageTestWindow::setTestingLabelVisible(bool visible) {
  // The flag travels as the event's first number, 1 or 0.
  emitEvent("testing", {}, visible ? 1 : 0);
}

void PageTestWindow::setFileAndProgMenusEnabled(bool enabled) {
  emitEvent("menus", {}, enabled ? 1 : 0);
}

bool pageStopRequested() {
  return js_stop_requested() != 0;
}

std::unique_ptr<PageTool>& tool() {
  // Stays empty until something assigns it.
  static std::unique_ptr<PageTool> instance;
  return instance;
}

// tool() must already hold a PageTool. The returned pointer is valid only until the next handOut.
const char* handOut(std::string text) {
  tool()->answer = std::move(text);
  return tool()->answer.c_str();
}

int finish(Outcome outcome) {
  emitEvent("done", {}, static_cast<int>(outcome));
  return static_cast<int>(outcome);
}

}  // namespace mv4700::web
