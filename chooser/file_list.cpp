/*
 * Keeps a list widget filled with the names of the files in one directory that match a pattern,
 * and emits fileChosen with an item's text when the item is clicked or a key moves the current
 * item. setPath checks and stores the directory, while setPattern and reread list the stored path_
 * with pattern_ again. All of them fill the list through showNames, which leaves an unchanged list
 * alone and otherwise refills it with signals blocked, keeping the current name where it
 * reappears.
 */
#include "chooser/file_list.h"

#include <QDir>
#include <QSignalBlocker>

#include "chooser/directory_reading.h"

namespace mv4700 {

FileList::FileList(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::itemClicked, this,
          [this](const QListWidgetItem* item) { emit fileChosen(item->text()); });
}

void FileList::keyPressEvent(QKeyEvent* event) {
  const QListWidgetItem* before = currentItem();
  QListWidget::keyPressEvent(event);
  // Comparing with the item that was current before the key means only a key that moves the
  // current item emits; a key that moves nothing emits nothing.
  if (currentItem() && currentItem() != before) emit fileChosen(currentItem()->text());
}

std::optional<QString> FileList::setPath(const QString& path) {
  // On failure path_ and the shown names stay as they were, and the failure text goes back to the
  // caller.
  if (std::optional<QString> failure = directoryFailure(path)) return failure;
  path_ = QDir::toNativeSeparators(QDir(path).absolutePath());
  showNames(matchingFileNames(path_, pattern_));
  return std::nullopt;
}

void FileList::setPattern(const QString& pattern) {
  pattern_ = pattern;
  reread();
}

std::optional<QString> FileList::reread() {
  if (path_.isEmpty()) return std::nullopt;
  if (std::optional<QString> failure = directoryFailure(path_)) {
    // Unlike setPath, a failing re-read empties the list, so names of an unreadable directory do
    // not stay shown.
    showNames({});
    return failure;
  }
  showNames(matchingFileNames(path_, pattern_));
  return std::nullopt;
}

QStringList FileList::names() const {
  QStringList shown;
  for (int row = 0; row < count(); ++row) shown.append(item(row)->text());
  return shown;
}

void FileList::showNames(const QStringList& names) {
  // Re-read on every mouse move over the confirm button: leave an unchanged
  // list alone, so its scroll position and selection stay.
  if (names == this->names()) return;
  // Blocking signals keeps the clear and the refill from firing item signals.
  const QSignalBlocker quiet(this);
  const QString current = currentItem() ? currentItem()->text() : QString();
  clear();
  addItems(names);
  const QList<QListWidgetItem*> same = findItems(current, Qt::MatchExactly);
  if (!current.isEmpty() && !same.isEmpty()) setCurrentItem(same.first());
}

}  // namespace mv4700
