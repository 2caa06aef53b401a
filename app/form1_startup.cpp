/*
 * Fills the window's lists from the code tables, sets the default field values and wires the menu
 * items and list choices to their handlers. A choice in Combo3 or Combo4 is turned into its
 * numeric code and stored as that field's Tag. The clear, exit and release-notes items act on the
 * status box and the current dialogs.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>

#include "app/form1.h"
#include "app/picture1.h"
#include "commands/release_notes.h"
#include "settings/code_tables.h"
#include "settings/default_fields.h"
#include "settings/entry_code.h"
#include "widgets/qt_bridge.h"

namespace mv4700 {

namespace {
QStringList entries(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list << qt(text);
  return list;
}
}  // namespace

void Form1::startUp() {
  controls_.combo1->addItems(entries(characterPositions()));
  controls_.combo2->addItems(entries(characterPositions()));
  controls_.combo3->addItems(entries(delimiterEntries()));
  controls_.combo4->addItems(entries(baudEntries()));
  // The lists are filled first, so defaults written through the field adapter find their entries;
  // WidgetFields::setText leaves a list unchanged when its text is missing.
  setDefaultFields(*fields_);
  label12_->hide();
  picture1_->setFocus();  // test mode relies on keystrokes arriving in the status box
}

void Form1::connectHandlers() {
  // Only the operator's choice sets the code here; the program sets Tag itself.
  const auto keepCode = [this](QComboBox* combo, Field field, std::span<const std::string> table) {
    connect(combo, &QComboBox::activated, this, [this, combo, field, table] {
      // A text that is not in the table leaves the Tag as it was.
      if (const auto code = entryCode(table, str(combo->currentText()))) {
        fields_->setTag(field, std::to_string(*code));
      }
    });
  };
  keepCode(controls_.combo3, Field::Combo3, delimiterTable());
  keepCode(controls_.combo4, Field::Combo4, baudTable());

  connect(action(QStringLiteral("CLRS")), &QAction::triggered, this,
          [this] { clearAllFields(*fields_, *picture1_, *dialogs_); });
  connect(action(QStringLiteral("exit")), &QAction::triggered, this, [] { endProgram(); });
  connect(action(QStringLiteral("v20")), &QAction::triggered, this,
          [this] { showReleaseNotes(*picture1_, *dialogs_); });
}

}  // namespace mv4700
