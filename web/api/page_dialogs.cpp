/*
 * Shows a message box as the page's own dialog through Module.ask and turns its awaited answer
 * into Ok or Cancel.
 */
#include "web/api/page_dialogs.h"

#include <emscripten.h>

#include "seams/program_name.h"

namespace mv4700::web {
namespace {

// clang-format off
// 1 when the operator answered OK.
EM_ASYNC_JS(int, js_ask, (int icon, int cancel, const char* title, const char* text), {
  return (await Module.ask(icon, cancel !== 0, UTF8ToString(title), UTF8ToString(text))) ? 1 : 0;
});
// clang-format on

}  // namespace

Dialogs::Answer PageDialogs::show(Icon icon, Buttons buttons, const std::string& title,
                                  const std::string& text) {
  // An empty title is replaced by kProgramName.
  const std::string shown = title.empty() ? std::string(kProgramName) : title;
  // Any nonzero reply counts as OK. Buttons other than OkCancel reach the page as cancel false.
  const bool ok = js_ask(static_cast<int>(icon), buttons == Buttons::OkCancel ? 1 : 0,
                         shown.c_str(), text.c_str()) != 0;
  return ok ? Answer::Ok : Answer::Cancel;
}

}  // namespace mv4700::web
