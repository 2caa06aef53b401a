/*
 * A combo box of drive roots from driveRoots(). It keeps its current drive across a reread and can
 * switch to the drive of a given path.
 */
#include "chooser/drive_list.h"

#include <QSignalBlocker>

#include "chooser/drives.h"

namespace mv4700 {

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
  reread();
}

void DriveList::reread() {
  // Signals are blocked so that refilling the list reports no change of drive.
  const QSignalBlocker quiet(this);
  const QString shown = drive();
  clear();
  addItems(driveRoots());
  const int kept = findText(shown);
  // A drive that vanished falls back to the first entry, the filesystem root.
  setCurrentIndex(kept >= 0 ? kept : 0);
}

QString DriveList::drive() const {
  return currentText();
}

void DriveList::showDriveOf(const QString& path) {
  const QSignalBlocker quiet(this);
  const QString root = driveOf(path);
  if (findText(root) < 0) addItem(root);
  setCurrentIndex(findText(root));
}

}  // namespace mv4700
