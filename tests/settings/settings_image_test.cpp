/*
 * Checks the settings image: Packsettings and assembleSettingsImage turn fields into an image
 * behind a header for the command, and Unpacksettings puts a reply's bytes back on the fields.
 * Tests compare a worked example byte for byte, change one field at a time to see its bytes, check
 * refusals for texts and codes that cannot travel, and alter single reply bytes to see values
 * brought into range. A written image read back must give the same fields.
 */
#include "settings/settings_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/settings/settings_samples.h"
#include "tests/support/plain_fields.h"

namespace mv4700 {
namespace {

using testing::PlainFields;

// Reads two hex digits per byte. A last odd digit is ignored.
Bytes hex(std::string_view text) {
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(
        static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

// Packs the fields and builds the image for the command. On a refusal the test fails with the
// reason and gets an empty image.
Bytes imageOf(const SettingsFields& fields, std::uint8_t command = kWriteSettingsCommand) {
  std::string refusal;
  const auto image = assembleSettingsImage(command, Packsettings(fields), fields, &refusal);
  EXPECT_TRUE(image.has_value()) << refusal;
  return image.value_or(Bytes());
}

// Up to count bytes starting at index from, fewer where the image ends. from must not pass the
// end.
Bytes part(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(std::min(from + count, bytes.size())));
}

// Start 3, number 8, <TAB>, 19200, PS/2 lock, prefix "ID:", no postfix,
// on-remove "X", buzzer on, CapsLock off.
using testing::workedExampleFields;

// The expected image for workedExampleFields, two hex digits per byte.
const char* const kWorkedExampleImage =
    "1B1D00101F06FF0302080349443A2020202000202020202020200158202020202020"
    "0100";

TEST(SettingsImage, WorkedExampleByteForByte) {
  EXPECT_EQ(imageOf(workedExampleFields()), hex(kWorkedExampleImage));
  EXPECT_EQ(settingsImageHeader(kReadSettingsCommand), hex("1B1C00101F"));
}

TEST(SettingsImage, PacksBoundaryValues) {
  const struct {
    const char* what;
    std::function<void(PlainFields&)> change;
    // Byte offsets as the cases use them: 5 baud code, 6 PS/2 lock, 7 delimiter code, 8 start less
    // one, 9 number. At 10, 18 and 26 a length byte and seven space-padded text bytes hold the
    // prefix, postfix and on-remove. 34 is the buzzer and 35 CapsLock.
    std::size_t index;
    Bytes bytes;
  } cases[] = {
      {"start 16", [](auto& f) { f.setText(Field::Combo1, "16"); }, 8, hex("0F")},
      {"start 1", [](auto& f) { f.setText(Field::Combo1, "1"); }, 8, hex("00")},
      {"number 1", [](auto& f) { f.setText(Field::Combo2, "1"); }, 9, hex("01")},
      {"number 16", [](auto& f) { f.setText(Field::Combo2, "16"); }, 9, hex("10")},
      {"empty prefix", [](auto& f) { f.setText(Field::Text1, ""); }, 10, hex("0020202020202020")},
      {"prefix of seven", [](auto& f) { f.setText(Field::Text1, "ABCDEFG"); }, 10,
       hex("0741424344454647")},
      {"postfix of one", [](auto& f) { f.setText(Field::Text2, "Z"); }, 18,
       hex("015A202020202020")},
      {"on-remove of seven", [](auto& f) { f.setText(Field::Text3, "1234567"); }, 26,
       hex("0731323334353637")},
      // Characters, not UTF-8 bytes, are counted and sent.
      {"Latin-1 prefix", [](auto& f) { f.setText(Field::Text1, "\xC3\xA9t\xC3\xA9"); }, 10,
       hex("03E974E920202020")},
      {"PS/2 lock off", [](auto& f) { f.setValue(Field::Check1, 0); }, 6, hex("00")},
      {"buzzer off, CapsLock on",
       [](auto& f) {
         // Buzzer and CapsLock sit side by side, so one case covers both bytes.
         f.setValue(Field::Check3, 0);
         f.setValue(Field::Check2, 1);
       },
       34, hex("0001")},
      {"baud 115200", [](auto& f) { f.setTag(Field::Combo4, "9"); }, 5, hex("09")},
      {"Disable", [](auto& f) { f.setTag(Field::Combo3, "4"); }, 7, hex("04")},
  };
  // Each case starts from the worked example, checks that the image keeps its full size, then
  // compares only the bytes the change touches.
  for (const auto& c : cases) {
    PlainFields f = workedExampleFields();
    c.change(f);
    const Bytes image = imageOf(f);
    ASSERT_EQ(image.size(), static_cast<std::size_t>(kSettingsImageSize)) << c.what;
    EXPECT_EQ(part(image, c.index, c.bytes.size()), c.bytes) << c.what;
  }
}

TEST(SettingsImage, RefusesTextsItCannotEncode) {
  const struct {
    Field field;
    std::string text;
    const char* caption;
    const char* reason;
  } cases[] = {
      {Field::Text1, "A\xE2\x82\xAC", "Prefix characters:", "character code above 255."},
      {Field::Text2, "\xC4\x80", "Postfix characters:", "character code above 255."},
      {Field::Text2, "\xF0\x9F\x98\x80", "Postfix characters:", "character code above 255."},
      {Field::Text3, std::string(256, 'x'), "Onremove characters:", "more than 255 characters."},
  };
  // The refusal is "Settings not written! " followed by the field's caption and the reason: a
  // character above 255, or more than 255 characters.
  for (const auto& c : cases) {
    PlainFields f;
    f.setText(c.field, c.text);
    std::string refusal;
    EXPECT_FALSE(assembleSettingsImage(kWriteSettingsCommand, Packsettings(f), f, &refusal));
    EXPECT_EQ(refusal, std::string("Settings not written! ") + c.caption + ' ' + c.reason);
  }

  // 255 characters of two bytes each still travel: the limit counts characters.
  PlainFields longest;
  // 255 copies of a two-byte character make 510 bytes but only 255 characters, so the text is
  // accepted.
  std::string text;
  for (int i = 0; i < 255; ++i) text += "\xC3\xA9";
  longest.setText(Field::Text3, text);
  EXPECT_TRUE(assembleSettingsImage(kWriteSettingsCommand, Packsettings(longest), longest));

  // A Tag that is not a byte cannot travel either.
  PlainFields f;
  // 300 does not fit in a byte.
  f.setTag(Field::Combo4, "300");
  std::string refusal;
  EXPECT_FALSE(assembleSettingsImage(kWriteSettingsCommand, Packsettings(f), f, &refusal));
  EXPECT_EQ(refusal, "Settings not written! Baud Rate: code not valid.");
}

// The reply to a read is the image with 0x1C in byte 1.
Bytes workedExampleReply() {
  return imageOf(workedExampleFields(), kReadSettingsCommand);
}

TEST(SettingsImage, UnpacksAndBringsReplyValuesIntoRange) {
  const struct {
    std::size_t index;
    std::uint8_t byte;
    Field field;
    const char* text;
    const char* tag;
  } cases[] = {
      {5, 7, Field::Combo4, "9600", "0"},      {5, 1, Field::Combo4, "9600", "0"},
      {5, 12, Field::Combo4, "9600", "0"},     {5, 0, Field::Combo4, "9600", "0"},
      {5, 6, Field::Combo4, "19200", "6"},     {5, 8, Field::Combo4, "57600", "8"},
      {5, 9, Field::Combo4, "115200", "9"},    {7, 5, Field::Combo3, "Disable", "4"},
      {7, 200, Field::Combo3, "Disable", "4"}, {7, 2, Field::Combo3, "<LF>", "2"},
      {8, 15, Field::Combo1, "16", ""},        {8, 40, Field::Combo1, "16", ""},
      {8, 0, Field::Combo1, "1", ""},          {9, 0, Field::Combo2, "1", ""},
      {9, 1, Field::Combo2, "1", ""},          {9, 8, Field::Combo2, "8", ""},
      {9, 16, Field::Combo2, "16", ""},        {9, 255, Field::Combo2, "16", ""},
  };
  // Baud codes 6, 8 and 9 are kept, and the others tried (0, 1, 7, 12) become code 0, 9600. A
  // delimiter above 4 becomes 4, Disable. The start byte plus one and the number byte are held to
  // 1..16, so 15 and 40 give 16 and a number of 0 gives 1.
  for (const auto& c : cases) {
    Bytes reply = workedExampleReply();
    reply[c.index] = c.byte;
    PlainFields f;
    Unpacksettings(reply, true, f);
    EXPECT_EQ(f.text(c.field), c.text) << "byte " << c.index << " = " << int(c.byte);
    EXPECT_EQ(f.tag(c.field), c.tag) << "byte " << c.index << " = " << int(c.byte);
  }
}

TEST(SettingsImage, UnpacksSwitchesAndCapsLockByModel) {
  const struct {
    std::uint8_t ps2, buzzer, caps;
    bool newModel;
    int check1, check3, check2;
    bool check2Enabled;
  } cases[] = {
      {0xFF, 1, 1, true, 1, 1, 1, true},   {0x01, 0, 0, true, 0, 0, 0, true},
      {0x00, 2, 7, true, 0, 1, 1, true},   {0xFF, 1, 1, false, 1, 1, 0, false},
      {0x00, 0, 0, false, 0, 0, 0, false},
  };
  // Only 0xFF turns the PS/2 lock on. Any nonzero buzzer or CapsLock byte turns its box on. An old
  // model clears CapsLock and disables its box whatever the byte.
  for (const auto& c : cases) {
    Bytes reply = workedExampleReply();
    reply[6] = c.ps2;
    reply[34] = c.buzzer;
    reply[35] = c.caps;
    PlainFields f;
    // The box starts checked and in the opposite enabled state, so the test sees Unpacksettings
    // set both.
    f.setValue(Field::Check2, 1);
    f.setEnabled(Field::Check2, !c.check2Enabled);
    Unpacksettings(reply, c.newModel, f);
    EXPECT_EQ(f.value(Field::Check1), c.check1) << int(c.ps2);
    EXPECT_EQ(f.value(Field::Check3), c.check3) << int(c.buzzer);
    EXPECT_EQ(f.value(Field::Check2), c.check2) << int(c.caps) << " newModel " << c.newModel;
    EXPECT_EQ(f.enabled(Field::Check2), c.check2Enabled);
  }
}

TEST(SettingsImage, TextLengthsRunIntoFollowingBytesAndStopAtTheReplyEnd) {
  Bytes reply = workedExampleReply();
  // A prefix length of 9 is more than the seven slots, so the text runs on into the following
  // bytes.
  reply[10] = 9;
  PlainFields f;
  Unpacksettings(reply, true, f);
  // Seven prefix bytes, the postfix length byte (0) and the first postfix byte.
  EXPECT_EQ(f.text(Field::Text1), std::string("ID:    ") + '\0' + ' ');

  reply[10] = 0;
  Unpacksettings(reply, true, f);
  EXPECT_EQ(f.text(Field::Text1), "");

  // A reply cut inside the prefix: the text ends there, missing bytes read as 0.
  Unpacksettings(part(workedExampleReply(), 0, 13), true, f);
  EXPECT_EQ(f.text(Field::Text1), "ID");
  EXPECT_EQ(f.text(Field::Text3), "");
  EXPECT_EQ(f.value(Field::Check3), 0);
  EXPECT_EQ(f.text(Field::Combo4), "19200");

  // Cut right after a length byte, or before it: nothing of the text is left.
  Unpacksettings(part(workedExampleReply(), 0, 11), true, f);
  EXPECT_EQ(f.text(Field::Text1), "");
  // An empty reply leaves the prefix empty too.
  Unpacksettings(Bytes(), true, f);
  EXPECT_EQ(f.text(Field::Text1), "");
}

TEST(SettingsImage, WrittenSettingsReadBackUnchanged) {
  // Latin-1 above 127 included: each character is one byte both ways, and
  // comes back as the same UTF-8 text.
  const std::string latin1 = "\xC2\x80\xC3\x84\xC3\xA9\xC3\xBF";
  // Each set gets a four-character Latin-1 postfix and must come back equal. It is unpacked as the
  // new model, so CapsLock is read from its byte.
  for (const PlainFields& written :
       {PlainFields(), workedExampleFields(), testing::nonDefaultFields()}) {
    PlainFields source = written;
    source.setText(Field::Text2, latin1);
    const Bytes image = imageOf(source, kReadSettingsCommand);
    // Byte 18 holds the length 4, followed by one byte per character.
    EXPECT_EQ(part(image, 18, 5), hex("0480C4E9FF"));
    PlainFields read;
    Unpacksettings(image, true, read);
    EXPECT_TRUE(testing::sameFields(read, source));
  }
}

}  // namespace
}  // namespace mv4700
