#include "app/text_box_validator.h"

#include "settings/typed_text.h"

namespace mv4700 {

TextBoxValidator::TextBoxValidator(QLineEdit* box, int limit)
    : QValidator(box), limit_(limit), accepted_(box->text()) {
  connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { accepted_ = text; });
}

QValidator::State TextBoxValidator::validate(QString& input, int&) const {
  return typedTextAccepted(accepted_.toStdString(), input.toStdString(), limit_) ? Acceptable
                                                                                 : Invalid;
}

void setTextUnchecked(QLineEdit* box, const QString& text) {
  // Checked, a longer text would mark the box invalid, and a box marked invalid
  // takes any typed character; so the check is off while the program writes.
  const QValidator* validator = box->validator();
  box->setValidator(nullptr);
  box->setText(text);
  box->setValidator(validator);
}

}  // namespace mv4700
