#include <algorithm>

#include "settings/field_values.h"
#include "settings/settings_image.h"

namespace mv4700 {

namespace {

using Reply = std::span<const std::uint8_t>;

// Image byte k is byte k of the reply; a short reply reads as zeros.
int imageByte(Reply reply, std::size_t k) {
  return k < reply.size() ? reply[k] : 0;
}

// The text that follows its length byte; a length above 7 runs into the bytes
// after it, and the text ends early where the reply ends.
std::string imageText(Reply reply, std::size_t lengthByte) {
  const std::size_t from = std::min(lengthByte + 1, reply.size());
  const std::size_t length = static_cast<std::size_t>(imageByte(reply, lengthByte));
  return latin1ToUtf8(reply.subspan(from, std::min(length, reply.size() - from)));
}

constexpr std::size_t kBaud = 5, kPs2Lock = 6, kDelimiter = 7, kStart = 8, kCount = 9;
constexpr std::size_t kPrefixLength = 10, kPostfixLength = 18, kOnremoveLength = 26;
constexpr std::size_t kBuzzer = 34, kCapsLock = 35;

}  // namespace

void Unpacksettings(Reply reply, bool newModel, SettingsFields& fields) {
  fields.setText(Field::Text1, imageText(reply, kPrefixLength));
  fields.setText(Field::Text2, imageText(reply, kPostfixLength));
  fields.setText(Field::Text3, imageText(reply, kOnremoveLength));

  selectBaud(fields, validBaudCode(imageByte(reply, kBaud)));
  fields.setValue(Field::Check1, imageByte(reply, kPs2Lock) == 0xFF ? 1 : 0);
  selectDelimiter(fields, std::min(imageByte(reply, kDelimiter), 4));
  selectPosition(fields, Field::Combo1, std::min(imageByte(reply, kStart) + 1, 16));
  // The reader keeps the count as it was written (1..16).
  selectPosition(fields, Field::Combo2, std::clamp(imageByte(reply, kCount), 1, 16));
  fields.setValue(Field::Check3, imageByte(reply, kBuzzer) != 0 ? 1 : 0);

  if (newModel) {
    fields.setValue(Field::Check2, imageByte(reply, kCapsLock) != 0 ? 1 : 0);
    fields.setEnabled(Field::Check2, true);
  } else {
    fields.setValue(Field::Check2, 0);
    fields.setEnabled(Field::Check2, false);
  }
}

}  // namespace mv4700
