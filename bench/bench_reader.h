#pragma once

#include <string>

#include "link/reader_list.h"

namespace mv4700 {

// A reader on the bench as found: where it answered, and the name it goes by
// in every line about it.
struct BenchReader {
  ListedReader where;
  std::string name;
};

// "USB /dev/hidraw3", "RS232 COM2 /dev/ttyUSB1".
std::string benchReaderName(const ListedReader& reader);
// Where it is: "/dev/hidraw3", "COM2 /dev/ttyUSB1" ("COM2" when the port's
// path is unknown).
std::string benchReaderPort(const ListedReader& reader);
// "4700-01" or "4700".
std::string readerModelName(const ListedReader& reader);

}  // namespace mv4700
