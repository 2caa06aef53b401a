#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "settings/settings_file.h"
#include "widgets/qt_bridge.h"

namespace mv4700::testing {

// Writes `bytes` to a new file at `path`; false when it could not.
inline bool putFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes `fields` as a settings file at `path`, as the window saves it.
inline bool putSettingsFile(const QString& path, const SettingsFields& fields) {
  const std::optional<Bytes> bytes = settingsFileBytes(fields);
  return bytes && putFile(path, qtBytes(*bytes));
}

}  // namespace mv4700::testing
