#include "bench/bench_reader.h"

#include "seams/text.h"

namespace mv4700 {

std::string benchReaderName(const ListedReader& reader) {
  if (reader.usb) return "USB " + reader.path;
  return trimmed("RS232 COM" + decimalText(reader.comPort) + ' ' + reader.path);
}

}  // namespace mv4700
