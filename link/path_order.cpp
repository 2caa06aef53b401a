#include "link/path_order.h"

namespace mv4700 {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The run of digits (or of other characters) that starts at `at`.
std::string_view runAt(std::string_view text, std::size_t at) {
  const bool digits = isDigit(text[at]);
  std::size_t end = at;
  while (end < text.size() && isDigit(text[end]) == digits) ++end;
  return text.substr(at, end - at);
}

int compareNumbers(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

bool numberedPathLess(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const std::string_view runA = runAt(a, i);
    const std::string_view runB = runAt(b, j);
    const bool numbers = isDigit(runA.front()) && isDigit(runB.front());
    const int order = numbers ? compareNumbers(runA, runB) : runA.compare(runB);
    if (order != 0) return order < 0;
    i += runA.size();
    j += runB.size();
  }
  // One ran out first; on a tie the plain text decides, so the order is total.
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;
}

}  // namespace mv4700
