#include "bench/bench_reader.h"

// Bridge for ListedReader's path; goes when link/ speaks std::string.
#include "seams/qt_bridge.h"
#include "seams/text.h"

namespace mv4700 {

std::string benchReaderName(const ListedReader& reader) {
  if (reader.usb) return "USB " + str(reader.path);
  return trimmed("RS232 COM" + decimalText(reader.comPort) + ' ' + str(reader.path));
}

}  // namespace mv4700
