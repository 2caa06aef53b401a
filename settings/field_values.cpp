/*
 * Selects entries of the settings lists, setting a coded list's entry from its table and its tag
 * from the same code.
 */
#include "settings/field_values.h"

#include "settings/code_tables.h"

namespace mv4700 {

void selectPosition(SettingsFields& fields, Field list, int position) {
  fields.setText(list, std::to_string(position));
}

void selectDelimiter(SettingsFields& fields, int code) {
  fields.setText(Field::Combo3, delimiterTable()[static_cast<std::size_t>(code)]);
  fields.setTag(Field::Combo3, std::to_string(code));
}

int validBaudCode(int code) {
  if (code < 0 || code >= static_cast<int>(baudTable().size())) return 0;
  // An out-of-range code or an empty slot falls back to 0, e.g. 3 gives 0 while 8 stays 8.
  return baudTable()[static_cast<std::size_t>(code)].empty() ? 0 : code;
}

void selectBaud(SettingsFields& fields, int code) {
  fields.setText(Field::Combo4, baudTable()[static_cast<std::size_t>(code)]);
  fields.setTag(Field::Combo4, std::to_string(code));
}

}  // namespace mv4700
