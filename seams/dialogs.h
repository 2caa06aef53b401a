#pragma once

#include <string>

namespace mv4700 {

// The modal message boxes. An empty title means the program's default title.
class Dialogs {
 public:
  enum class Icon { None, Critical, Question, Exclamation, Information };
  enum class Buttons { Ok, OkCancel };
  enum class Answer { Ok, Cancel };

  virtual ~Dialogs() = default;
  virtual Answer show(Icon icon, Buttons buttons, const std::string& title,
                      const std::string& text) = 0;
};

}  // namespace mv4700
