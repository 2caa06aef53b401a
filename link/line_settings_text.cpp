/*
 * Parses a port's settings text such as "9600,n,8,1" into a LineSettingsText, checking each of the
 * four fields in turn and returning empty at the first one that no line could run.
 */
#include "link/line_settings_text.h"

#include <array>
#include <string_view>

#include "seams/text.h"

namespace mv4700 {

namespace {

// The four fields of a settings text, blanks around each removed.
std::optional<std::array<std::string, 4>> settingsFields(const std::string& text) {
  std::array<std::string, 4> fields;
  std::size_t from = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t comma = text.find(',', from);
    // Only the fourth field may lack a following comma. "9600,n,8" fails at the third field, and
    // "9600,n,8,1,x" fails because the fourth still finds a comma.
    if ((comma == std::string::npos) != (i == fields.size() - 1)) return std::nullopt;
    // On the last field comma is npos, so the length is huge and substr stops at the end of the
    // text.
    fields[i] = trimmed(std::string_view(text).substr(from, comma - from));
    from = comma + 1;
  }
  return fields;
}

}  // namespace

std::optional<LineSettingsText> parseLineSettingsText(const std::string& text) {
  const std::optional<std::array<std::string, 4>> parts = settingsFields(text);
  if (!parts) return std::nullopt;
  LineSettingsText s;
  const std::optional<int> baud = parseInt((*parts)[0]);
  if (!baud || *baud <= 0) return std::nullopt;
  s.baud = *baud;

  const std::string parity = toUpperAscii((*parts)[1]);
  // The size check comes first, so parity[0] always exists. An empty field or "NO" is refused.
  if (parity.size() != 1 || std::string_view("NEOMS").find(parity[0]) == std::string_view::npos)
    return std::nullopt;
  s.parity = parity[0];

  const std::optional<int> bits = parseInt((*parts)[2]);
  if (!bits || *bits < 5 || *bits > 8) return std::nullopt;
  s.dataBits = *bits;

  const std::string& stop = (*parts)[3];
  if (stop == "1")
    s.stopBits = 1;
  else if (stop == "2")
    s.stopBits = 2;
  else
    return std::nullopt;  // no 1.5 stop bits
  return s;
}

}  // namespace mv4700
