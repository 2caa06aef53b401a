#pragma once

#include <string>

#include "seams/dialogs.h"

class QWidget;

namespace mv4700 {

// The message boxes as modal QMessageBoxes over `parent`.
class MessageBoxDialogs final : public Dialogs {
 public:
  explicit MessageBoxDialogs(QWidget* parent) : parent_(parent) {}
  Answer show(Icon icon, Buttons buttons, const std::string& title,
              const std::string& text) override;
  using Dialogs::show;

 private:
  QWidget* parent_;
};

}  // namespace mv4700
