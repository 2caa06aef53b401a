#pragma once

#if __has_include(<QString>)
#include <QString>  // for the bridge below only
#define MV4700_QSTRING_BRIDGE 1
#endif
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
#ifdef MV4700_QSTRING_BRIDGE
  static std::string bridged(const QString& text) { return text.toStdString(); }
#endif
  static std::string bridged(const std::string& text) { return text; }
  static std::string bridged(const char* text) { return text; }
};

}  // namespace mv4700
