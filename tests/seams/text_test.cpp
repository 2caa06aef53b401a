// The core's text helpers give what the window's text boxes gave for the
// same input: the same characters counted, cut and trimmed.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "seams/number_text.h"
#include "seams/text.h"

namespace mv4700 {
namespace {

// Inputs with ASCII, Latin-1, beyond Latin-1, blanks of several kinds and a
// malformed byte.
const char* const kSamples[] = {"",
                                "abc",
                                "  Pr\xC3\xA9"
                                "fix \t",
                                "\xC2\xA0\xE2\x80\x83mid\xE3\x80\x80",
                                "\xE2\x82\xAC"
                                "12,5\xC3\xBF",
                                "\n\r\v\f",
                                "seven77eight"};

// Every sample goes through each helper and is compared with the QString call it matches.
TEST(Text, CountsCutsAndTrimsAsTheTextBoxesDid) {
  for (const char* sample : kSamples) {
    SCOPED_TRACE(sample);
    const QString q = QString::fromUtf8(sample);
    // QString::size counts UTF-16 units, so this holds for characters that take one unit each.
    EXPECT_EQ(characterCount(sample), static_cast<std::size_t>(q.size()));
    EXPECT_EQ(trimmed(sample), q.trimmed().toStdString());
    // The counts run from zero to past the longest sample, so a cut beyond the end must stop
    // there, as Qt's left and mid do.
    for (std::size_t n : {0, 1, 3, 7, 40}) {
      EXPECT_EQ(leftCharacters(sample, n), q.left(static_cast<qsizetype>(n)).toStdString());
      EXPECT_EQ(midCharacters(sample, n), q.mid(static_cast<qsizetype>(n)).toStdString());
      EXPECT_EQ(midCharacters(sample, n, 2), q.mid(static_cast<qsizetype>(n), 2).toStdString());
    }
    // The bytes must match Qt's toLatin1, including whatever it puts for a character above 255.
    const QByteArray latin1 = q.toLatin1();
    EXPECT_EQ(utf8ToLatin1(sample), Bytes(latin1.begin(), latin1.end()));
  }
}

// Each of the 256 bytes becomes one character, so the text must count 256, convert back to the
// same bytes and equal Qt's fromLatin1.
TEST(Text, Latin1RoundTripsEveryByteAndMalformedInputIsReplacedNotDropped) {
  Bytes all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
  const std::string text = latin1ToUtf8(all);
  EXPECT_EQ(characterCount(text), 256u);
  EXPECT_EQ(utf8ToLatin1(text), all);
  EXPECT_EQ(text,
            QString::fromLatin1(reinterpret_cast<const char*>(all.data()), 256).toStdString());
  // A lone continuation byte, a cut sequence, an overlong form, a surrogate.
  for (const char* bad : {"a\x80z", "a\xE2\x82", "\xC0\xAF", "\xED\xA0\x80"}) {
    SCOPED_TRACE(bad);
    // Each bad input decodes to at least one U+FFFD, and utf8ToLatin1 yields one byte per decoded
    // character, so no replacement is dropped.
    const std::u32string chars = characters(bad);
    EXPECT_NE(chars.find(U'\xFFFD'), std::u32string::npos);
    EXPECT_EQ(utf8ToLatin1(bad).size(), chars.size());
  }
}

// Blanks may surround one sign and the digits. A second sign, an inner blank, a point or a value
// past the long long range gives nullopt. Base 16 takes either letter case but no minus.
TEST(Text, NumbersReadAndWriteTheSameInEveryLocale) {
  struct Case {
    const char* text;
    int base;
    std::optional<long long> value;
  } cases[] = {
      {"42", 10, 42},
      {" -7 ", 10, -7},
      {"+3", 10, 3},
      {"", 10, std::nullopt},
      {"4 2", 10, std::nullopt},
      {"1.5", 10, std::nullopt},
      {"--1", 10, std::nullopt},
      {"9223372036854775807", 10, 9223372036854775807LL},
      {"9223372036854775808", 10, std::nullopt},
      {"1B", 16, 0x1B},
      {"ff", 16, 255},
      {"-1", 16, std::nullopt},
      {"G", 16, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseInteger(c.text, c.base), c.value);
  }
  // 2147483648 is one past the largest 32-bit int, so parseInt gives nullopt.
  EXPECT_EQ(parseInt("2147483648"), std::nullopt);
  EXPECT_EQ(parseDouble(" 0.25 "), 0.25);
  EXPECT_EQ(parseDouble("1e3"), 1000.0);
  EXPECT_EQ(parseDouble("0,25"), std::nullopt);
  EXPECT_EQ(parseDouble("x"), std::nullopt);
  // Zero gets a leading space in the place a minus sign takes.
  EXPECT_EQ(signedNumberText(0), " 0");
  EXPECT_EQ(signedNumberText(-12), "-12");
  EXPECT_EQ(hexText(0), "0");
  EXPECT_EQ(hexText(0xAB1), "AB1");
  EXPECT_EQ(toUpperAscii("a\xC3\xA9z"), "A\xC3\xA9Z");
}

}  // namespace
}  // namespace mv4700
