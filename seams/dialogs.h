#pragma once

#include <QString>  // for the bridge below only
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
  // Bridge for callers that still hold QString; goes with the last of them.
  template <class Title, class Text>
  Answer show(Icon icon, Buttons buttons, const Title& title, const Text& text) {
    return show(icon, buttons, bridged(title), bridged(text));
  }

 private:
  static std::string bridged(const QString& text) { return text.toStdString(); }
  static std::string bridged(const std::string& text) { return text; }
  static std::string bridged(const char* text) { return text; }
};

}  // namespace mv4700
