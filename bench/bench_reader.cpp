#include "bench/bench_reader.h"
#include "seams/qt_bridge.h"

namespace mv4700 {

QString benchReaderName(const ListedReader& reader) {
  if (reader.usb) return QStringLiteral("USB ") + qt(reader.path);
  return QStringLiteral("RS232 COM%1 %2").arg(reader.comPort).arg(qt(reader.path)).trimmed();
}

}  // namespace mv4700
