/*
 * Decides whether an edit to a settings text box stands.
 */
#include "settings/typed_text.h"

#include <algorithm>

#include "seams/text.h"

namespace mv4700 {
namespace {

std::size_t beyondLatin1(std::string_view text) {
  const std::u32string chars = characters(text);
  return static_cast<std::size_t>(
      std::count_if(chars.begin(), chars.end(), [](char32_t c) { return c > 0xFF; }));
}

}  // namespace

bool typedTextAccepted(std::string_view before, std::string_view after, int limit) {
  // Room is the larger of the limit and the old length: a 10-character text under limit 7 may drop
  // to 9, but not grow to 11.
  const std::size_t room = std::max(static_cast<std::size_t>(limit), characterCount(before));
  return characterCount(after) <= room && beyondLatin1(after) <= beyondLatin1(before);
}

}  // namespace mv4700
