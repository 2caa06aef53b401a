#pragma once

#include <array>
#include <string>
#include <vector>

namespace mv4700 {

// Delimiter codes 0..4 and baud codes 0..9; the image and the file carry the code.
inline const std::array<std::string, 5>& delimiterTable() {
  static const std::array<std::string, 5> table{"<CR+LF>", "<CR>", "<LF>", "<TAB>", "Disable"};
  return table;
}

inline const std::array<std::string, 10>& baudTable() {
  static const std::array<std::string, 10> table{"9600", "",      "", "",      "",
                                                 "",     "19200", "", "57600", "115200"};
  return table;
}

inline constexpr std::array<int, 4> kUsedBaudCodes{0, 6, 8, 9};

// "1".."16", the entries of the start and number lists.
inline std::vector<std::string> characterPositions() {
  std::vector<std::string> list;
  for (int i = 1; i <= 16; ++i) list.push_back(std::to_string(i));
  return list;
}

// The delimiter list's entries, in code order.
inline std::vector<std::string> delimiterEntries() {
  return {delimiterTable().begin(), delimiterTable().end()};
}

// The baud list's entries: the rates the reader uses, in list order.
inline std::vector<std::string> baudEntries() {
  std::vector<std::string> list;
  for (int code : kUsedBaudCodes) list.push_back(baudTable()[static_cast<std::size_t>(code)]);
  return list;
}

}  // namespace mv4700
