/*
 * Translates the settings fields between PlainFields and the page. The order of fieldCaptions() is
 * the shared index: fieldsJson writes one JSON object per caption, copyFields reads such an array
 * back by position, and setFieldFromPage applies one operator edit, checked as the window would
 * check it.
 */
#include "web/api/page_fields.h"

#include <nlohmann/json.hpp>

#include "settings/code_tables.h"
#include "settings/entry_code.h"
#include "settings/field_captions.h"
#include "settings/typed_text.h"

namespace mv4700::web {
namespace {

// Switch, and any value outside the listed kinds, becomes "switch".
const char* kindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Text:
      return "text";
    case FieldKind::Number:
      return "number";
    case FieldKind::Entry:
      return "entry";
    case FieldKind::Switch:
      break;
  }
  return "switch";
}

}  // namespace

std::string fieldsJson(const PlainFields& fields) {
  nlohmann::json list = nlohmann::json::array();
  for (const FieldCaption& c : fieldCaptions()) {
    const PlainFields::State& s = fields.state(c.field);
    nlohmann::json one{{"key", c.key},         {"caption", c.caption}, {"kind", kindName(c.kind)},
                       {"text", s.text},       {"value", s.value},     {"enabled", s.enabled},
                       {"visible", s.visible}, {"items", s.items},     {"tag", s.tag}};
    if (c.kind == FieldKind::Text) one["limit"] = kTextFieldLimit;
    list.push_back(std::move(one));
  }
  return list.dump();
}

void copyFields(PlainFields& fields, const std::string& json) {
  // With exceptions off, bad JSON parses to a discarded value that fails is_array, so the fields
  // stay untouched.
  const nlohmann::json list = nlohmann::json::parse(json, nullptr, false);
  if (!list.is_array()) return;
  const auto captions = fieldCaptions();
  // Extra entries on either side are ignored. Missing keys give empty text and tag, value 0, and
  // enabled and visible true.
  for (std::size_t k = 0; k < captions.size() && k < list.size(); ++k) {
    const nlohmann::json& one = list[k];
    const Field f = captions[k].field;
    fields.setText(f, one.value("text", std::string()));
    fields.setTag(f, one.value("tag", std::string()));
    fields.setValue(f, one.value("value", 0));
    fields.setEnabled(f, one.value("enabled", true));
    fields.setVisible(f, one.value("visible", true));
  }
}

bool setFieldFromPage(PlainFields& fields, int index, const std::string& text) {
  const auto captions = fieldCaptions();
  if (index < 0 || static_cast<std::size_t>(index) >= captions.size()) return false;
  const Field f = captions[static_cast<std::size_t>(index)].field;
  const PlainFields::State& s = fields.state(f);
  if (!s.enabled) return false;
  if (captions[static_cast<std::size_t>(index)].kind == FieldKind::Switch) {
    if (text != "0" && text != "1") return false;
    fields.setValue(f, text == "1" ? 1 : 0);
    return true;
  }
  // Without a list, typedTextAccepted checks the new text against the current one before it is
  // stored.
  if (s.items.empty()) {
    if (!typedTextAccepted(s.text, text)) return false;
    fields.setText(f, text);
    return true;
  }
  fields.setText(f, text);
  // For a list, a read-back that differs means setText refused the entry.
  if (fields.text(f) != text) return false;
  // Only the operator's choice sets a list's code here, as in the window.
  std::optional<int> code;
  // Only Combo3 and Combo4 map their entry to a code, and only when entryCode finds it. Other
  // lists keep their tag.
  if (f == Field::Combo3) code = entryCode(delimiterTable(), text);
  if (f == Field::Combo4) code = entryCode(baudTable(), text);
  if (code) fields.setTag(f, std::to_string(*code));
  return true;
}

}  // namespace mv4700::web
