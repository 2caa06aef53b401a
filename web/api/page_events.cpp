/*
 * Passes core events to the page's Module.onCoreEvent handler as two C strings and two numbers.
 */
#include "web/api/page_events.h"

#include <emscripten.h>

namespace mv4700::web {
namespace {

// clang-format off
EM_JS(void, js_event, (const char* kind, const char* text, double a, double b), {
  if (Module.onCoreEvent) Module.onCoreEvent(UTF8ToString(kind), UTF8ToString(text), a, b);
});
// clang-format on

}  // namespace

// When the page has set no handler, the event is dropped.
void emitEvent(const std::string& kind, const std::string& text, double a, double b) {
  js_event(kind.c_str(), text.c_str(), a, b);
}

}  // namespace mv4700::web
