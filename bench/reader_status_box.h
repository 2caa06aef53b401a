#pragma once

#include <string>

#include "bench/bench_report.h"
#include "seams/status_box.h"

namespace mv4700 {

// One reader's status box on the bench: each line goes to the report whole,
// once it is complete, so lines of two readers never mix.
class ReaderStatusBox final : public StatusBox {
 public:
  ReaderStatusBox(BenchReport& report, int reader) : report_(report), reader_(reader) {}
  ~ReaderStatusBox() override;

  void clear() override;
  void printLine(const std::string& text = {}) override;
  using StatusBox::printLine;
  void printOpen(const std::string& text) override { open_ += text; }
  using StatusBox::printOpen;
  void refresh() override {}
  void refreshAll() override {}
  int printX() const override { return 0; }
  int printY() const override { return 0; }
  void setTextColor(Rgb) override {}

 private:
  BenchReport& report_;
  int reader_;
  std::string open_;
};

}  // namespace mv4700
