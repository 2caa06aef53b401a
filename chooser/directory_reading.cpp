/*
 * QDir helpers for the chooser: a check that gives a message when a path can't be listed, and
 * name-sorted listings of subdirectories and of files matching a pattern.
 */
#include "chooser/directory_reading.h"

#include <QDir>
#include <QFileInfo>

namespace mv4700 {

namespace {
constexpr QDir::SortFlags kByName = QDir::Name | QDir::IgnoreCase;
}

std::optional<QString> directoryFailure(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists() || !info.isDir()) return QStringLiteral("Path not found");
  // A directory needs read permission to be listed and execute permission to be entered.
  if (!info.isReadable() || !info.isExecutable()) return QStringLiteral("Path/File access error");
  return std::nullopt;
}

QStringList subdirectoryNames(const QString& path) {
  return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, kByName);
}

QStringList matchingFileNames(const QString& path, const QString& pattern) {
  return QDir(path).entryList({pattern}, QDir::Files, kByName);
}

}  // namespace mv4700
