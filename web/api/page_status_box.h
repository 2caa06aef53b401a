#pragma once

#include <string>

#include "seams/status_box.h"

namespace mv4700::web {

// The status box as events to the page: each line, open piece, clearing and
// colour as the core gives it. The print position counts fixed cells of
// 120 x 240 twips, as the command line's box does.
class PageStatusBox final : public StatusBox {
 public:
  void clear() override;
  void printLine(const std::string& text = {}) override;
  using StatusBox::printLine;
  void printOpen(const std::string& text) override;
  void refresh() override {}
  void refreshAll() override {}
  int printX() const override;
  int printY() const override { return lines_ * 240; }
  void setTextColor(Rgb color) override;

 private:
  std::string openLine_;
  int lines_ = 0;
};

}  // namespace mv4700::web
