#pragma once

#include "seams/dialogs.h"

namespace mv4700::web {

// The message boxes as the page's own dialog: the core waits (suspended) until
// the operator answers.
class PageDialogs final : public Dialogs {
 public:
  Answer show(Icon icon, Buttons buttons, const std::string& title,
              const std::string& text) override;
};

}  // namespace mv4700::web
