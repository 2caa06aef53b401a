/*
 * Sets up the plain record with the window's lists and default values, and gives list fields the
 * window's rule for selecting a text.
 */
#include "settings/plain_fields.h"

#include <algorithm>

#include "settings/code_tables.h"

namespace mv4700 {

PlainFields::PlainFields() {
  for (Field f : kAllFields) state_[f] = State{};
  state_[Field::Combo1].items = characterPositions();
  state_[Field::Combo1].text = "1";
  state_[Field::Combo2].items = characterPositions();
  state_[Field::Combo2].text = "16";
  state_[Field::Combo3].items = delimiterEntries();
  state_[Field::Combo3].text = delimiterTable()[0];
  state_[Field::Combo3].tag = "0";
  state_[Field::Combo4].items = baudEntries();
  state_[Field::Combo4].text = "9600";
  state_[Field::Combo4].tag = "0";
  state_[Field::Check3].value = 1;
}

void PlainFields::setText(Field f, const std::string& text) {
  State& s = state_[f];
  // A field without items takes any text; a list takes only one of its entries, e.g. Combo1
  // accepts "5" but ignores "17".
  if (s.items.empty() || std::find(s.items.begin(), s.items.end(), text) != s.items.end()) {
    s.text = text;
  }
}

}  // namespace mv4700
