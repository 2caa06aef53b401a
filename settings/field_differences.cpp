/*
 * Turns settings fields into one-line texts and compares two sets of them field by field.
 * settingsDifferences walks the caption table, builds each side's stored value with storedValue,
 * which falls back on shownFieldValue, and records the JSON key with both texts where they differ.
 */
#include "settings/field_differences.h"

#include "seams/text.h"

namespace mv4700 {

namespace {

// Control characters are shown escaped, so that every text is one visible line.
std::string quoted(const std::string& text) {
  std::string shown = "\"";
  for (const char32_t c : characters(text)) {
    if (c == U'"' || c == U'\\') {
      shown += '\\';
      shown += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      static constexpr char kDigits[] = "0123456789abcdef";
      shown += "\\x";
      shown += kDigits[c >> 4];
      shown += kDigits[c & 0xF];
    } else {
      shown += utf8(c);
    }
  }
  return shown + '"';
}

std::string storedValue(const SettingsFields& fields, const FieldCaption& info) {
  // The two coded lists compare by code and entry, e.g. "6 (19200)", so a changed code is seen
  // even when the entry reads the same.
  if (info.field == Field::Combo3 || info.field == Field::Combo4) {
    return fields.tag(info.field) + " (" + fields.text(info.field) + ')';
  }
  return shownFieldValue(fields, info);
}

}  // namespace

std::string shownFieldValue(const SettingsFields& fields, const FieldCaption& info) {
  switch (info.kind) {
    case FieldKind::Text:
      return quoted(fields.text(info.field));
    case FieldKind::Number:
    case FieldKind::Entry:
      return fields.text(info.field);
    case FieldKind::Switch:
      return fields.value(info.field) == 1 ? "on" : "off";
  }
  return {};
}

std::vector<FieldDifference> settingsDifferences(const SettingsFields& written,
                                                 const SettingsFields& read) {
  std::vector<FieldDifference> differences;
  for (const FieldCaption& info : fieldCaptions()) {
    std::string a = storedValue(written, info);
    std::string b = storedValue(read, info);
    if (a != b) differences.push_back({info.key, std::move(a), std::move(b)});
  }
  return differences;
}

}  // namespace mv4700
