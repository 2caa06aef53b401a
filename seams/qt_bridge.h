#pragma once

// Bridge for sim/sim_hid.* and sim/sim_serial.*, the last core-side users;
// goes when they hold std::string and Bytes (then only widgets/qt_bridge.h).
#include <QByteArray>
#include <QString>

#include "seams/text.h"

#ifndef MV4700_QT_BRIDGE
#define MV4700_QT_BRIDGE  // shared with widgets/qt_bridge.h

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

#endif
