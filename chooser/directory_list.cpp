/*
 * A one-column tree shows the path from the root down to the current directory as nested items,
 * with that directory's subdirectories under its item. Each item holds its absolute path under
 * kPathRole. Activating an item moves the list there through setPath, which checks the directory
 * before changing anything, and then emits pathChosen or failed.
 */
#include "chooser/directory_list.h"

#include <QDir>
#include <QFileIconProvider>
#include <QHeaderView>

#include "chooser/directory_reading.h"

namespace mv4700 {

namespace {
constexpr int kPathRole = Qt::UserRole;

// The directories from the root down to `path`, each as an absolute path.
QStringList wayDown(const QString& path) {
  QStringList way;
  QDir dir(path);
  // The do-while adds the starting directory first, and cdUp fails at the root, which ends the
  // loop. Example: /home/a gives /, /home, /home/a.
  do {
    way.prepend(dir.absolutePath());
  } while (dir.cdUp());
  return way;
}

QString entryName(const QString& path) {
  const QString name = QDir(path).dirName();
  // A root has no directory name, so it shows as its path in the platform's separators.
  return name.isEmpty() || QDir(path).isRoot() ? QDir::toNativeSeparators(path) : name;
}
}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setIndentation(10);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    const QString chosen = item->data(0, kPathRole).toString();
    // Activating the current directory again does nothing.
    if (chosen == path_) return;
    if (const std::optional<QString> failure = setPath(chosen)) {
      emit failed(*failure);
    } else {
      emit pathChosen(path_);
    }
  });
}

std::optional<QString> DirectoryList::setPath(const QString& path) {
  // path_ changes only when the directory can be listed.
  if (std::optional<QString> failure = directoryFailure(path)) return failure;
  path_ = QDir(path).absolutePath();
  rebuild(subdirectoryNames(path_));
  return std::nullopt;
}

void DirectoryList::rebuild(const QStringList& subdirectories) {
  clear();
  QFileIconProvider icons;
  QTreeWidgetItem* parent = nullptr;
  for (const QString& step : wayDown(path_)) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, entryName(step));
    item->setData(0, kPathRole, step);
    item->setIcon(0, icons.icon(QFileIconProvider::Folder));
    item->setExpanded(true);
    parent = item;
  }
  // The deepest item is the current directory, and its subdirectories go under it.
  setCurrentItem(parent);
  const QDir here(path_);
  for (const QString& name : subdirectories) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, name);
    item->setData(0, kPathRole, here.absoluteFilePath(name));
    item->setIcon(0, icons.icon(QFileIconProvider::Folder));
  }
  if (parent) parent->setExpanded(true);
}

}  // namespace mv4700
