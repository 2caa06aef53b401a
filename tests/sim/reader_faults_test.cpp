// The fault switches by name, as mv4700-sim takes them.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/line_faults.h"
#include "sim/reader_faults.h"
#include "tests/support/test_clock.h"

namespace mv4700 {
namespace {

using Step = ReaderModel::LoaderStep;

// Each switch is set on one reader and then turned off again. switchReaderFault returns an empty
// string when it takes a value, so an empty result is what marks a switch as accepted. "silent"
// and "wrong-identify" take an empty value, and "noisy" takes "on".
TEST(ReaderFaults, EachSwitchSetsItsFaultAndOffClearsIt) {
  testing::TestClock clock;
  ReaderModel reader(ReaderModel::Kind::New, clock);
  // f refers to the reader's own fault record, so it shows each switch as soon as it is made
  // without being fetched again.
  const ReaderModel::Faults& f = reader.faults();
  const auto set = [&reader](const char* name, const char* value) {
    return switchReaderFault(reader, name, value);
  };
  EXPECT_EQ(set("silent", ""), "");
  EXPECT_EQ(set("noisy", "on"), "");
  EXPECT_EQ(set("wrong-identify", ""), "");
  // The "noisy" switch sets the garble flag.
  EXPECT_TRUE(f.silent && f.garble && f.wrongIdentify);
  // "extra" reads its value as hex byte pairs, so "00ff" becomes the two bytes 00 and FF.
  EXPECT_EQ(set("extra", "00ff"), "");
  EXPECT_EQ(f.extraBytes, (Bytes{0x00, 0xFF}));
  // The two numbers are frame counts; they land in silentAfterLoaderFrames and
  // unplugAfterLoaderFrames.
  EXPECT_EQ(set("loader-stall", "12"), "");
  EXPECT_EQ(set("loader-unplug", "30"), "");
  EXPECT_EQ(f.silentAfterLoaderFrames, 12);
  EXPECT_EQ(f.unplugAfterLoaderFrames, 30);
  // Given only a frame number, "loader-refuse" builds an answer for the Frame step at frame 7
  // whose byte is kRefused.
  EXPECT_EQ(set("loader-refuse", "7"), "");
  ASSERT_TRUE(f.loaderAnswer);
  EXPECT_EQ(f.loaderAnswer->step, Step::Frame);
  EXPECT_EQ(f.loaderAnswer->frame, 7);
  EXPECT_EQ(f.loaderAnswer->byte, ReaderModel::kRefused);
  // "loader-answer" takes "step:byte". "speed:07" picks the SpeedChange step and the hex byte 07,
  // and it replaces the answer that loader-refuse set above.
  EXPECT_EQ(set("loader-answer", "speed:07"), "");
  EXPECT_EQ(f.loaderAnswer->step, Step::SpeedChange);
  EXPECT_EQ(f.loaderAnswer->byte, 0x07);
  EXPECT_EQ(set("boot-seconds", "0.25"), "");
  EXPECT_EQ(reader.rebootSeconds(), 0.25);

  // "loader-refuse" and "boot-seconds" are not switched off here, so their values are not checked
  // below.
  for (const char* name : {"silent", "noisy", "wrong-identify", "extra", "loader-stall",
                           "loader-unplug", "loader-answer"})
    EXPECT_EQ(set(name, "off"), "") << name;
  EXPECT_FALSE(f.silent || f.garble || f.wrongIdentify || f.loaderAnswer);
  EXPECT_TRUE(f.extraBytes.empty());
  // -1 is the off value of both frame counts.
  EXPECT_EQ(f.silentAfterLoaderFrames, -1);
  EXPECT_EQ(f.unplugAfterLoaderFrames, -1);
}

// Every value here must be refused with a non-empty reason. Afterwards the record must still hold
// its defaults, which shows that a refused switch leaves the record unchanged.
TEST(ReaderFaults, RefusesWhatItCannotReadAndChangesNothing) {
  testing::TestClock clock;
  ReaderModel reader(ReaderModel::Kind::New, clock);
  const struct {
    const char* name;
    const char* value;
  } refused[] = {
      {"silent", "yes"},          {"extra", "xyz"},           {"extra", ""},
      {"loader-stall", "-1"},     {"loader-refuse", "1:1FF"}, {"loader-answer", "frame:07"},
      {"loader-answer", "ready"}, {"boot-seconds", "soon"},   {"unknown", ""}};
  for (const auto& r : refused)
    EXPECT_NE(switchReaderFault(reader, r.name, r.value), "") << r.name << " " << r.value;
  const ReaderModel::Faults& f = reader.faults();
  EXPECT_FALSE(f.silent || f.loaderAnswer);
  EXPECT_TRUE(f.extraBytes.empty());
  EXPECT_EQ(f.silentAfterLoaderFrames, -1);
  // 2.0 seconds is the reboot time of a fresh reader, because no accepted switch changed it.
  EXPECT_EQ(reader.rebootSeconds(), 2.0);
}

// Numbers read as mv4700-sim always read them: blanks around and a '+' are
// fine, a hexadecimal byte may start with 0x, an unsigned one takes no '-'.
TEST(FaultValues, NumbersReadAsBeforeAndNothingButNumbers) {
  // Each row holds one accepted value, the number it must yield, and a function that reads that
  // number back from the reader or from the line.
  struct Reading {
    const char* name;
    const char* value;
    double expected;
    double (*read)(ReaderModel&, WireModel&);
  };
  // These lambdas capture nothing, so they convert to the plain function pointer that
  // Reading::read holds.
  const auto answerByte = [](ReaderModel& r, WireModel&) -> double {
    return r.faults().loaderAnswer->byte;
  };
  const auto answerFrame = [](ReaderModel& r, WireModel&) -> double {
    return r.faults().loaderAnswer->frame;
  };
  const auto bootSeconds = [](ReaderModel& r, WireModel&) { return r.rebootSeconds(); };
  const auto seed = [](ReaderModel&, WireModel& w) -> double { return w.faults().seed; };
  const auto bitErrors = [](ReaderModel&, WireModel& w) { return w.faults().bitErrorRate; };
  const auto latency = [](ReaderModel&, WireModel& w) { return w.adapterLatency(); };
  // "end: fa " shows that blanks around a hex byte and a missing 0x are both accepted. " 4 :0X0f"
  // gives frame 4 and byte 15. bit-errors takes "rate:seed", and 4294967295 is accepted while
  // 4294967296 is refused below, so the seed is an unsigned 32-bit number. adapter-latency "16"
  // reads back as 0.016, so milliseconds go in and seconds come out.
  const Reading accepted[] = {
      {"loader-answer", "end:0x15", 0x15, answerByte},
      {"loader-answer", "end: fa ", 0xFA, answerByte},
      {"loader-answer", "end:+7", 7, answerByte},
      {"loader-refuse", "+3", 3, answerFrame},
      {"loader-refuse", " 4 :0X0f", 15, answerByte},
      {"boot-seconds", ".5", 0.5, bootSeconds},
      {"boot-seconds", " 1e-1 ", 0.1, bootSeconds},
      {"bit-errors", "0.01:42", 0.01, bitErrors},
      {"bit-errors", "0.01:42", 42, seed},
      {"bit-errors", "1:+3", 3, seed},
      {"bit-errors", "0.5:4294967295", 4294967295.0, seed},
      {"adapter-latency", "16", 0.016, latency},
  };
  // Each row gets a fresh reader and line, so switches from earlier rows do not carry over.
  for (const Reading& r : accepted) {
    testing::TestClock clock;
    ReaderModel reader(ReaderModel::Kind::New, clock);
    WireModel line;
    // Names that begin with "loader", and "boot-seconds", go to the reader switch; every other
    // name goes to the line switch.
    const std::string why =
        std::string(r.name).starts_with("loader") || std::string(r.name) == "boot-seconds"
            ? switchReaderFault(reader, r.name, r.value)
            : switchLineFault(line, r.name, r.value);
    ASSERT_EQ(why, "") << r.name << " " << r.value;
    // EXPECT_DOUBLE_EQ allows a few units of rounding, which 0.1 and 0.016 need.
    EXPECT_DOUBLE_EQ(r.read(reader, line), r.expected) << r.name << " " << r.value;
  }

  // These values are refused: "end:100" is hex 100, past a byte; a sign parted from its digits; an
  // exponent on a whole number; nan and inf; a decimal comma; "-0" for an unsigned seed; an empty
  // or third field; and a seed just past 32 bits.
  const struct {
    const char* name;
    const char* value;
  } refused[] = {{"loader-answer", "end:-1"},
                 {"loader-answer", "end:100"},
                 {"loader-answer", "end:0x"},
                 {"loader-answer", "end:+ 7"},
                 {"loader-refuse", "1e1"},
                 {"extra", "0 A"},
                 {"extra", "abc"},
                 {"boot-seconds", "nan"},
                 {"boot-seconds", "inf"},
                 {"boot-seconds", "1,5"},
                 {"bit-errors", "0.5:-1"},
                 {"bit-errors", "0.5:-0"},
                 {"bit-errors", "0.5:"},
                 {"bit-errors", "0.5:4294967296"},
                 {"bit-errors", "0.5:1:2"},
                 {"drop", "1.5"},
                 {"drop", "nan"},
                 {"adapter-latency", "1001"},
                 {"adapter-latency", "-inf"},
                 {"wrong-speed-garbage", "yes"}};
  // Each name is tried on both switch functions. Only the one that owns the name has to give the
  // exact "bad value" text, and the other may answer that the name is unknown.
  for (const auto& r : refused) {
    testing::TestClock clock;
    ReaderModel reader(ReaderModel::Kind::New, clock);
    WireModel line;
    const std::string readerWhy = switchReaderFault(reader, r.name, r.value);
    const std::string lineWhy = switchLineFault(line, r.name, r.value);
    // For example, "extra" with "abc" must give: bad value for extra: "abc".
    const std::string expected = "bad value for " + std::string(r.name) + ": \"" + r.value + "\"";
    EXPECT_TRUE(readerWhy == expected || lineWhy == expected) << r.name << " " << r.value;
  }
  // A name that neither side knows gets "unknown fault" followed by the quoted name.
  WireModel line;
  EXPECT_EQ(switchLineFault(line, "jitter", "1"), "unknown fault \"jitter\"");
}

}  // namespace
}  // namespace mv4700
