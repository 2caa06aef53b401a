#include <fstream>

#include "seams/number_text.h"
#include "settings/field_values.h"
#include "settings/leading_number.h"
#include "settings/open_for_reading.h"
#include "settings/settings_file.h"
#include "settings/settings_file_layout.h"

namespace mv4700 {

namespace {

// Lines ended by CR LF, a lone LF or a lone CR, one byte a character (kept
// as the bytes they are). Past the end of the file every line reads as
// empty, so the next header fails.
class LineReader {
 public:
  explicit LineReader(std::istream& file) : file_(file) {}

  std::string next() {
    std::string line;
    char c = 0;
    while (file_.get(c)) {
      if (c == '\n') break;
      if (c == '\r') {
        if (file_.peek() == '\n') file_.get();
        break;
      }
      line += c;
    }
    return line;
  }

 private:
  std::istream& file_;
};

double roundedNumber(const std::string& line) {
  return roundHalfEven(leadingNumber(line));
}

void applyValue(SettingsFields& fields, const SettingsFileSection& section,
                const std::string& latin1Line) {
  switch (section.kind) {
    case ValueKind::Text:
      fields.setText(section.field,
                     latin1ToUtf8(std::string_view(latin1Line).substr(0, kTextFieldLimit)));
      break;
    case ValueKind::Position:
      // 0 and negative numbers select the first entry.
      selectPosition(fields, section.field, clampWhole(roundedNumber(latin1Line), 1, 16));
      break;
    case ValueKind::Delimiter:
      // Negative numbers select the first entry, like a line without a number.
      selectDelimiter(fields, clampWhole(roundedNumber(latin1Line), 0, 4));
      break;
    case ValueKind::Baud:
      selectBaud(fields, validBaudCode(clampWhole(roundedNumber(latin1Line), -1, 10)));
      break;
    case ValueKind::Switch:
      fields.setValue(section.field, leadingNumber(latin1Line) == 1.0 ? 1 : 0);
      break;
  }
}

void showError(Dialogs& dialogs, const std::string& text) {
  dialogs.show(Dialogs::Icon::Critical, Dialogs::Buttons::Ok, std::string("Error"), text);
}

}  // namespace

Outcome loadSettingsFrom(std::istream& file, const std::string& filePath, SettingsFields& fields,
                         StatusBox& status, Dialogs& dialogs) {
  status.printLine("Settings file: " + filePath + " opened.");
  LineReader lines(file);
  int errorNumber = 0;
  auto expect = [&](const char* text) {
    ++errorNumber;
    if (lines.next() == text) return true;
    showError(dialogs, "Settings file error! " + std::to_string(errorNumber));
    return false;
  };

  for (const char* signature : kSettingsFileSignature) {
    if (!expect(signature)) return Outcome::Refused;
  }
  for (const SettingsFileSection& section : kSettingsFileSections) {
    if (!expect(section.header)) return Outcome::Refused;
    applyValue(fields, section, lines.next());
  }
  status.printLine(std::string("Settings put on all fields."));
  return Outcome::Done;
}

Outcome Loadsettings(const std::string& filePath, SettingsFields& fields, StatusBox& status,
                     Dialogs& dialogs) {
  std::ifstream file;
  if (const int failure = openForReading(file, filePath)) {
    showError(dialogs, "Settings file " + filePath + " not found! " + signedNumberText(failure));
    return Outcome::FileProblem;
  }
  return loadSettingsFrom(file, filePath, fields, status, dialogs);
}

}  // namespace mv4700
