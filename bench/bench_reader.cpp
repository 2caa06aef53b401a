/*
 * Formats the names and model by which bench lines refer to a reader.
 */
#include "bench/bench_reader.h"

#include "seams/text.h"

namespace mv4700 {

std::string benchReaderName(const ListedReader& reader) {
  return (reader.usb ? "USB " : "RS232 ") + benchReaderPort(reader);
}

std::string benchReaderPort(const ListedReader& reader) {
  if (reader.usb) return reader.path;
  // trimmed drops the trailing space when the port's path is empty, leaving "COM2".
  return trimmed("COM" + decimalText(reader.comPort) + ' ' + reader.path);
}

std::string readerModelName(const ListedReader& reader) {
  return reader.newModel ? "4700-01" : "4700";
}

}  // namespace mv4700
