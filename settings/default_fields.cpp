/*
 * Puts the settings fields back to the window's defaults, and lets the operator do so from the
 * window after confirming, reporting the result in the status box.
 */
#include "settings/default_fields.h"

#include "seams/dialogs.h"
#include "seams/status_box.h"
#include "settings/settings_fields.h"

namespace mv4700 {

void setDefaultFields(SettingsFields& fields) {
  fields.setText(Field::Text1, "");
  fields.setText(Field::Combo1, "1");
  fields.setText(Field::Combo2, "16");
  fields.setText(Field::Text2, "");
  fields.setText(Field::Combo3, "<CR+LF>");
  // The tag keeps the delimiter's code beside its entry; code 0 is "<CR+LF>", slot 0 of the
  // delimiter table.
  fields.setTag(Field::Combo3, "0");
  fields.setText(Field::Text3, "");
  fields.setValue(Field::Check3, 1);
  fields.setText(Field::Combo4, "9600");
  fields.setTag(Field::Combo4, "0");
  fields.setValue(Field::Check1, 0);
  fields.setValue(Field::Check2, 0);
}

void clearAllFields(SettingsFields& fields, StatusBox& status, Dialogs& dialogs) {
  // Any answer but Ok, Cancel included, leaves fields and status box untouched.
  if (dialogs.show(Dialogs::Icon::Exclamation, Dialogs::Buttons::OkCancel, "Clear Fields",
                   "Confirm ? ") != Dialogs::Answer::Ok) {
    return;
  }
  status.clear();
  setDefaultFields(fields);
  status.printLine("All fileds sets to default !");
  status.refresh();
}

}  // namespace mv4700
