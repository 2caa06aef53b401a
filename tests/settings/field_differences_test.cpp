/*
 * Checks how a single field value is written in a difference list, and which fields
 * settingsDifferences reports between a written set and a read set. Texts are quoted with escapes,
 * while combos and check boxes are shown plainly. Differences follow what the file stores, so a
 * combo's code counts even when its shown text is the same.
 */
#include "settings/field_differences.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/plain_fields.h"
#include "tests/support/sample_fields.h"

namespace mv4700 {
namespace {

using testing::PlainFields;

// Linear search of fieldCaptions. The throw makes a test fail loudly for a field with no caption
// instead of returning a reference to nothing.
const FieldCaption& captionOf(Field field) {
  for (const FieldCaption& c : fieldCaptions()) {
    if (c.field == field) return c;
  }
  throw std::logic_error("no caption");
}

// Text values are quoted. A quote or backslash gets a backslash before it, and bytes below 0x20,
// and 0x7F, become lowercase \x pairs. Bytes above 0x7F pass unchanged, e.g. "a\"b\\c" is shown
// with each inner quote and backslash doubled up.
TEST(FieldDifferences, ShowsEachValueOnOneVisibleLine) {
  const struct {
    Field field;
    std::string text;
    const char* shown;
  } cases[] = {
      {Field::Text1, "ID:", "\"ID:\""},
      {Field::Text1, "", "\"\""},
      {Field::Text2, "a\"b\\c", "\"a\\\"b\\\\c\""},
      {Field::Text3, std::string("\r\n\x01\x1F", 4) + '\0' + "\x7F",
       "\"\\x0d\\x0a\\x01\\x1f\\x00\\x7f\""},
      {Field::Text1, "\xC3\xA9\xE2\x82\xAC", "\"\xC3\xA9\xE2\x82\xAC\""},  // kept as they are
      {Field::Combo1, "12", "12"},
      {Field::Combo3, "<TAB>", "<TAB>"},
  };
  for (const auto& c : cases) {
    PlainFields f;
    f.setText(c.field, c.text);
    EXPECT_EQ(shownFieldValue(f, captionOf(c.field)), c.shown) << c.text;
  }
  PlainFields f;
  f.setValue(Field::Check1, 1);
  EXPECT_EQ(shownFieldValue(f, captionOf(Field::Check1)), "on");
  f.setValue(Field::Check1, 0);
  EXPECT_EQ(shownFieldValue(f, captionOf(Field::Check1)), "off");
}

TEST(FieldDifferences, ComparesWhatTheFileKeepsCodesIncluded) {
  const PlainFields written = testing::nonDefaultFields();
  EXPECT_TRUE(settingsDifferences(written, written).empty());

  PlainFields read = written;
  read.setText(Field::Text1, "IE:");
  read.setTag(Field::Combo3, "2");  // the entry shown is the same, the code is not
  read.setValue(Field::Check2, 0);
  const std::vector<FieldDifference> found = settingsDifferences(written, read);
  // Three changed fields give three entries, in the order prefix, delimiter, capsLockOn, and each
  // combo shows its code before its text.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].key, "prefix");
  EXPECT_EQ(found[0].written, "\"ID:\"");
  EXPECT_EQ(found[0].read, "\"IE:\"");
  EXPECT_EQ(found[1].key, "delimiter");
  EXPECT_EQ(found[1].written, "3 (<TAB>)");
  EXPECT_EQ(found[1].read, "2 (<TAB>)");
  EXPECT_EQ(found[2].key, "capsLockOn");
  EXPECT_EQ(found[2].written, "on");
  EXPECT_EQ(found[2].read, "off");
}

}  // namespace
}  // namespace mv4700
