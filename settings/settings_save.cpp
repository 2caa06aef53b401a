/*
 * Turns the settings fields into the bytes of a settings file and writes them. Each line is a
 * signature line, or a section header followed by that section's value, stored as Latin-1 and
 * ended by CR LF. The whole file is refused when any value cannot be stored. Savesettings then
 * replaces the file in one step and reports either failure in the same error dialog.
 */
#include "seams/number_text.h"
#include "settings/atomic_replace.h"
#include "settings/settings_file.h"
#include "settings/settings_file_layout.h"

namespace mv4700 {

namespace {

std::string valueLine(const SettingsFields& fields, const SettingsFileSection& section) {
  switch (section.kind) {
    case ValueKind::Text:
    case ValueKind::Position:
      return fields.text(section.field);
    case ValueKind::Delimiter:
    case ValueKind::Baud:
      return fields.tag(section.field);
    case ValueKind::Switch:
      // The loader reads only the leading number of this line, so the trailing blank does not
      // change the value.
      return signedNumberText(fields.value(section.field)) + ' ';
  }
  // Reached only for a kind outside the listed enumerators; the value line is then empty.
  return {};
}

// A line break inside a value would split it on load, and a character above
// 255 has no byte: such a file would not read back as it was saved.
bool storable(const std::string& line) {
  for (const char32_t c : characters(line)) {
    if (c > 255 || c == U'\r' || c == U'\n') return false;
  }
  return true;
}

}  // namespace

std::optional<Bytes> settingsFileBytes(const SettingsFields& fields) {
  Bytes bytes;
  auto add = [&bytes](const std::string& line) {
    if (!storable(line)) return false;
    const Bytes latin1 = utf8ToLatin1(line);
    bytes.insert(bytes.end(), latin1.begin(), latin1.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
    return true;
  };
  for (const char* signature : kSettingsFileSignature) add(signature);
  for (const SettingsFileSection& section : kSettingsFileSections) {
    add(section.header);
    // One unstorable value refuses the whole file, so no partial file is ever written.
    if (!add(valueLine(fields, section))) return std::nullopt;
  }
  return bytes;
}

Outcome Savesettings(const std::string& filePath, const SettingsFields& fields, StatusBox& status,
                     Dialogs& dialogs) {
  const std::optional<Bytes> bytes = settingsFileBytes(fields);
  // Refused means a value could not be stored; FileProblem means the file replacement failed.
  const Outcome outcome = !bytes                                     ? Outcome::Refused
                          : !replaceFileAtomically(filePath, *bytes) ? Outcome::FileProblem
                                                                     : Outcome::Done;
  if (outcome != Outcome::Done) {
    dialogs.show(Dialogs::Icon::Critical, Dialogs::Buttons::Ok, std::string("Error"),
                 "Save settings to file " + filePath + " Error!!");
    return outcome;
  }
  status.printLine("Settings saved ok to : " + filePath);
  return outcome;
}

}  // namespace mv4700
