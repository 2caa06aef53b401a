/*
 * Sends the status box to the page as events, keeping only the open line's text and the count of
 * finished lines for print-position queries.
 */
#include "web/api/page_status_box.h"

#include <cstdio>

#include "seams/text.h"
#include "web/api/page_events.h"

namespace mv4700::web {

void PageStatusBox::clear() {
  openLine_.clear();
  lines_ = 0;
  emitEvent("clear");
}

void PageStatusBox::printLine(const std::string& text) {
  openLine_.clear();
  ++lines_;
  emitEvent("line", text);
}

void PageStatusBox::printOpen(const std::string& text) {
  openLine_ += text;
  emitEvent("open", text);
}

int PageStatusBox::printX() const {
  // Each character is a 120-twip cell, so an open line of 5 characters gives 600.
  return static_cast<int>(characterCount(openLine_)) * 120;
}

void PageStatusBox::setTextColor(Rgb color) {
  char css[8];
  std::snprintf(css, sizeof css, "#%02x%02x%02x", color.r, color.g, color.b);
  emitEvent("color", css);
}

}  // namespace mv4700::web
