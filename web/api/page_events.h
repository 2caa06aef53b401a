#pragma once

#include <cstdint>
#include <string>

namespace mv4700::web {

// Everything the core tells the page arrives as one event: a kind, a text
// and two numbers. The page's handler (Module.onCoreEvent) reads them.
void emitEvent(const std::string& kind, const std::string& text = {}, double a = 0, double b = 0);

}  // namespace mv4700::web
