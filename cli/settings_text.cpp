/*
 * Turns the settings fields into text lines and a JSON object, both walking fieldCaptions() in
 * order, so the lines and the keys follow that table.
 */
#include "cli/settings_text.h"

#include "cli/text_format.h"
#include "seams/text.h"
#include "settings/field_captions.h"
#include "settings/field_differences.h"

namespace mv4700::cli {

namespace {

constexpr std::size_t kCaptionWidth = 43;

}  // namespace

std::vector<std::string> settingsLines(const SettingsFields& fields) {
  std::vector<std::string> lines;
  for (const FieldCaption& info : fieldCaptions()) {
    std::string caption = simplified(latin1ToUtf8(std::string_view(info.caption)));
    // Each caption gets a colon only if it lacks one, then is padded to 43 columns so the values
    // line up.
    if (!caption.ends_with(':')) caption += ':';
    lines.push_back(leftAligned(caption, kCaptionWidth) + ' ' + shownFieldValue(fields, info));
  }
  return lines;
}

Json settingsJson(const SettingsFields& fields) {
  Json object = Json::object();
  for (const FieldCaption& info : fieldCaptions()) {
    const std::string key = info.key;
    switch (info.kind) {
      case FieldKind::Text:
      case FieldKind::Entry:
        object[key] = fields.text(info.field);
        break;
      case FieldKind::Number:
        // A number field whose text does not parse is stored as 0 rather than left out.
        object[key] = parseInt(fields.text(info.field)).value_or(0);
        break;
      case FieldKind::Switch:
        // Only the value 1 counts as true; any other value is false.
        object[key] = fields.value(info.field) == 1;
        break;
    }
  }
  return object;
}

}  // namespace mv4700::cli
