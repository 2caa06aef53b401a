#pragma once

// Conversions for the code that still holds Qt types while the core moves to
// std::string and Bytes. Each call site that uses them is one the move has
// not reached yet; the header goes when the last of them has.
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
