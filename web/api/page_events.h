#pragma once

#include <cstdint>
#include <string>

namespace mv4700::web {

// Everything the core tells the page arrives as one event: a kind, a text
// and two numbers. The page's handler (Module.onCoreEvent) reads them.
void emitEvent(const std::string& kind, const std::string& text = {}, double a = 0, double b = 0);

// A serial transfer reports every byte: the page hears of each hundredth
// part, which a progress bar can show, and of the end.
class ProgressParts {
 public:
  // True when `sent` of `total` is worth telling the page.
  bool next(std::int64_t sent, std::int64_t total) {
    const std::int64_t part = total > 0 ? sent * 100 / total : 0;
    if (part == shown_ && sent != total) return false;
    shown_ = part;
    return true;
  }

 private:
  std::int64_t shown_ = -1;
};

}  // namespace mv4700::web
