#include "settings/field_captions.h"
#include "settings/leading_number.h"
#include "settings/settings_image.h"

namespace mv4700 {

namespace {

constexpr std::size_t kPaddedLength = 7;
constexpr char32_t kMaxByte = 255;

// A character's code as the prepared values hold it; one beyond 16 bits keeps
// a code above 255 all the same.
std::int16_t characterCode(char32_t c) {
  return static_cast<std::int16_t>(c > 0xFFFF ? 0xFFFF : c);
}

std::array<std::int16_t, 8> paddedCodes(const std::string& text) {
  const std::u32string chars = characters(text);
  std::array<std::int16_t, 8> codes{};
  for (std::size_t k = 1; k <= kPaddedLength; ++k) {
    codes[k] = characterCode(k <= chars.size() ? chars[k - 1] : U' ');
  }
  return codes;
}

struct TextSlot {
  Field field;
  std::array<std::int16_t, 8> PreparedValues::*codes;
};

constexpr std::array<TextSlot, 3> kTextSlots{{
    {Field::Text1, &PreparedValues::prefixCodes},
    {Field::Text2, &PreparedValues::postfixCodes},
    {Field::Text3, &PreparedValues::onremoveCodes},
}};

std::string refusalLine(Field field, const std::string& reason) {
  return "Settings not written! " + fieldCaption(field) + ' ' + reason;
}

// The reason a text cannot travel as a length byte and one byte per character.
std::optional<std::string> unencodable(const std::u32string& text) {
  if (text.size() > kMaxByte) return "more than 255 characters.";
  for (const char32_t c : text) {
    if (c > kMaxByte) return "character code above 255.";
  }
  return std::nullopt;
}

}  // namespace

Bytes settingsImageHeader(std::uint8_t command) {
  return {0x1B, command, 0x00, 0x10, 0x1F};
}

PreparedValues Packsettings(const SettingsFields& fields) {
  PreparedValues v;
  v.ps2LockByte = fields.value(Field::Check1) == 1 ? 255 : 0;

  // Out-of-range positions fall back to the first character and the full count.
  const double start = roundHalfEven(leadingNumber(fields.text(Field::Combo1)) - 1.0);
  v.startIndex = static_cast<std::int16_t>(start < 0 || start > 15 ? 0 : start);
  const double count = roundHalfEven(leadingNumber(fields.text(Field::Combo2)));
  v.charCount = static_cast<std::int16_t>(count < 1 || count > 16 ? 16 : count);

  for (const TextSlot& slot : kTextSlots) v.*slot.codes = paddedCodes(fields.text(slot.field));
  return v;
}

std::optional<Bytes> assembleSettingsImage(std::uint8_t command, const PreparedValues& values,
                                           const SettingsFields& fields, std::string* refusal) {
  auto refuse = [refusal](const std::string& line) -> std::optional<Bytes> {
    if (refusal) *refusal = line;
    return std::nullopt;
  };

  // The list codes travel as bytes; a Tag that is not one cannot be sent.
  auto codeByte = [&fields](Field list) -> std::optional<std::uint8_t> {
    const double code = roundHalfEven(leadingNumber(fields.tag(list)));
    if (code < 0 || code > kMaxByte) return std::nullopt;
    return static_cast<std::uint8_t>(code);
  };
  const auto baud = codeByte(Field::Combo4);
  if (!baud) return refuse(refusalLine(Field::Combo4, "code not valid."));
  const auto delimiter = codeByte(Field::Combo3);
  if (!delimiter) return refuse(refusalLine(Field::Combo3, "code not valid."));

  Bytes image = settingsImageHeader(command);
  image.reserve(kSettingsImageSize);
  image.push_back(*baud);
  image.push_back(static_cast<std::uint8_t>(values.ps2LockByte));
  image.push_back(*delimiter);
  image.push_back(static_cast<std::uint8_t>(values.startIndex));
  image.push_back(static_cast<std::uint8_t>(values.charCount));

  for (const TextSlot& slot : kTextSlots) {
    const std::u32string text = characters(fields.text(slot.field));
    if (const auto reason = unencodable(text)) return refuse(refusalLine(slot.field, *reason));
    const auto& codes = values.*slot.codes;
    // A character above 255 in the prepared codes means the field changed
    // after packing; it cannot travel either.
    for (std::size_t k = 1; k <= kPaddedLength; ++k) {
      if (codes[k] < 0 || codes[k] > static_cast<std::int16_t>(kMaxByte)) {
        return refuse(refusalLine(slot.field, "character code above 255."));
      }
    }
    image.push_back(static_cast<std::uint8_t>(text.size()));
    for (std::size_t k = 1; k <= kPaddedLength; ++k) {
      image.push_back(static_cast<std::uint8_t>(codes[k]));
    }
  }

  image.push_back(static_cast<std::uint8_t>(fields.value(Field::Check3)));
  image.push_back(static_cast<std::uint8_t>(fields.value(Field::Check2)));
  return image;
}

}  // namespace mv4700
