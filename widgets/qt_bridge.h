#pragma once

// Conversions between the windows' Qt types and the core's std::string and
// Bytes, for the Qt code at the edge of the core (windows, tests, benchmarks).
#include <QByteArray>
#include <QString>

#include "seams/text.h"

namespace mv4700 {

inline QString qt(const std::string& text) {
  return QString::fromStdString(text);
}
inline std::string str(const QString& text) {
  return text.toStdString();
}
inline QByteArray qtBytes(std::span<const std::uint8_t> bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}
inline Bytes bytes(const QByteArray& bytes) {
  return Bytes(bytes.begin(), bytes.end());
}

}  // namespace mv4700
