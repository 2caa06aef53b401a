/*
 * Tests the first stage of a firmware update: reading an image's address fields, checking that a
 * file holds firmware for the reader, and asking the operator to confirm. Fwaddress is driven
 * directly on a FirmwareImage. The other checks go through confirmFirmwareFile via FirstStageTest,
 * which writes each image into a scratch folder and records every dialog through ScriptedDialogs.
 * Each case reads back the one box shown and the returned Outcome. A last test runs Fwupdate and
 * Fwrescue on a FlashRig to show which outcomes clear the session's link state.
 */
#include "firmware/first_stage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "firmware/fwupdate.h"
#include "tests/firmware/flash_fixture.h"
#include "tests/firmware/image_files.h"
#include "tests/firmware/scratch_dir.h"
#include "tests/support/scripted_dialogs.h"

namespace mv4700 {
namespace {

using testing::imageBytes;
using testing::ImageShape;
using testing::ScriptedDialogs;

// The cases expect the two bytes to be read as a signed 16-bit address with 0x1500 taken off, and
// a result outside the signed 16-bit range to return fault 6. For example, 0x94FF is -27393, less
// 0x1500 gives -32769, which overflows, while 0x9500 gives exactly -32768. The text is the high
// byte in hex without padding, then the low byte in two digits, so 0x01 0x0F gives &H10F.
TEST(FwaddressTest, AddressTextOffsetAndOverflow) {
  struct Case {
    std::uint8_t hi, lo;
    const char* text;
    int offset;  // expected fwOffset, or the unchanged 77 on overflow
    int fault;
  } cases[] = {
      {0x15, 0x0A, "&H150A", 10, 0},
      {0x00, 0x00, "&H000", -0x1500, 0},
      {0x15, 0x02, "&H1502", 2, 0},
      {0x7F, 0xFF, "&H7FFF", 0x7FFF - 0x1500, 0},
      {0x80, 0x00, "&H8000", 77, 6},
      {0x94, 0xFF, "&H94FF", 77, 6},
      {0x95, 0x00, "&H9500", -32768, 0},
      {0xFF, 0xFF, "&HFFFF", -1 - 0x1500, 0},
      {0x01, 0x0F, "&H10F", 0x10F - 0x1500, 0},
  };
  for (const Case& c : cases) {
    FirmwareImage image;
    image.fwImage[0x24] = c.hi;
    image.fwImage[0x25] = c.lo;
    // Preset so the overflow cases can show that fwOffset is left unchanged.
    image.fwOffset = 77;
    EXPECT_EQ(Fwaddress(image, 0x24, 0x25), c.fault) << c.text;
    // fwText is expected to be set even when the address overflows.
    EXPECT_EQ(image.fwText, c.text);
    EXPECT_EQ(image.fwOffset, c.offset) << c.text;
  }
}

class FirstStageTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name, const Bytes& bytes) {
    const std::string path = dir.filePath(name);
    EXPECT_TRUE(testing::writeBytes(path, bytes));
    return path;
  }
  // Every confirm uses the fixture's one FirmwareImage, so later calls run on what earlier ones
  // left in it.
  Outcome confirm(const std::string& path) { return confirmFirmwareFile(image, dialogs, path); }
  std::string notFirmware(const std::string& path, const char* number) {
    return "File: " + path + " is not firmware for TQ-4700! " + number;
  }
  // The one box shown by the last confirm.
  const ScriptedDialogs::Shown& shownBox() {
    // Fails unless exactly one box has been shown since dialogs.shown was last cleared, which is
    // why the loops clear it before each confirm.
    EXPECT_EQ(dialogs.shown.size(), 1);
    return dialogs.shown.back();
  }
  std::string shownText() { return shownBox().text.toStdString(); }
  std::string versionShown() {
    const std::string text = shownText();
    const std::string head = "The version message of binary file: \n";
    const std::string tail = "\n\nAre you sure to start flash ?\n";
    EXPECT_TRUE(text.starts_with(head) && text.ends_with(tail)) << text;
    // Keeps substr in range when the text lacks the expected frame; the check above already
    // reports that.
    if (text.size() < head.size() + tail.size()) return {};
    return text.substr(head.size(), text.size() - head.size() - tail.size());
  }

  testing::ScratchDir dir;
  FirmwareImage image;
  ScriptedDialogs dialogs;
};

TEST_F(FirstStageTest, ConfirmationShowsVersionAndAnswers) {
  const std::string path = file("fw.bin", imageBytes({}));
  EXPECT_EQ(confirm(path), Outcome::Done);
  const auto& box = shownBox();
  EXPECT_EQ(box.icon, Dialogs::Icon::Question);
  EXPECT_EQ(box.buttons, Dialogs::Buttons::OkCancel);
  EXPECT_EQ(box.title.toStdString(), "Firmware Update");
  EXPECT_EQ(versionShown(), "V2.07 2026");
  // The default ImageShape is 200 bytes, so fwLength is expected to match the file's length.
  EXPECT_EQ(image.fwLength, 200);

  dialogs.shown.clear();
  dialogs.answers = {Dialogs::Answer::Cancel};
  EXPECT_EQ(confirm(path), Outcome::Declined);
}

TEST_F(FirstStageTest, IdentityCheckAndLengthLimit) {
  // With the 200-byte default image, offset 197 leaves three bytes for the six-byte marker.
  const int atEnd = 0x1500 + 197;  // only "470" fits before the end
  struct Case {
    const char* name;
    ImageShape shape;
    const char* number;  // nullptr: passes
  } cases[] = {
      {"longest", {.length = 32767}, nullptr},
      {"too long", {.length = 32768}, " 6"},
      {"marker at 0x1502", {.markerAddress = 0x1502}, nullptr},
      {"marker at 0x1501", {.markerAddress = 0x1501}, " 0"},
      {"marker at 0x1500", {.markerAddress = 0x1500}, " 0"},
      {"marker past the end", {.markerAddress = atEnd}, " 0"},
      {"marker in lower case", {.marker = "4700iv"}, " 0"},
      {"marker with a high byte", {.marker = "4700I\xD6"}, " 0"},
      {"marker address overflows", {.markerAddress = 0x8000}, " 6"},
      {"version address overflows", {.versionAddress = 0x94FF}, " 6"},
      {"no marker address", {.length = 36}, " 0"},
  };
  for (const Case& c : cases) {
    dialogs.shown.clear();
    const std::string path = file(std::string(c.name) + ".bin", imageBytes(c.shape));
    // Refusals carry a suffix: " 6" where the length or an address overflows, and " 0" where the
    // marker is absent, lower case, holds a high byte, sits below 0x1502, or has its address field
    // at bytes 36 and 37 past the end of the image.
    EXPECT_EQ(confirm(path), c.number ? Outcome::Refused : Outcome::Done) << c.name;
    if (c.number) {
      const auto& box = shownBox();
      EXPECT_EQ(box.icon, Dialogs::Icon::Critical) << c.name;
      EXPECT_EQ(box.buttons, Dialogs::Buttons::Ok);
      EXPECT_EQ(box.title.toStdString(), "Error");
      EXPECT_EQ(shownText(), notFirmware(path, c.number)) << c.name;
    }
  }
}

TEST_F(FirstStageTest, ShorterFileReadsNothingOfAnEarlierOne) {
  ImageShape longShape{.length = 4000, .markerAddress = 0x1500 + 3000};
  const Bytes longImage = imageBytes(longShape);
  // This confirm leaves the shared image holding 4000 bytes with a valid marker, which the shorter
  // files below must not match against.
  ASSERT_EQ(confirm(file("long.bin", longImage)), Outcome::Done);

  // Its marker lies past the end of the shorter file, its address low byte too.
  for (int length : {2999, 37}) {
    dialogs.shown.clear();
    const std::string path = file("short" + std::to_string(length) + ".bin",
                                  Bytes(longImage.begin(), longImage.begin() + length));
    EXPECT_EQ(confirm(path), Outcome::Refused) << length;
    EXPECT_EQ(shownText(), notFirmware(path, " 0")) << length;
  }
}

TEST_F(FirstStageTest, VersionTextAsShown) {
  // Matches ImageShape's default length, from which the version positions below are counted.
  const int end = 200;
  struct Case {
    const char* name;
    ImageShape shape;
    std::string shown;
  } cases[] = {
      {"up to its 0 byte", {.version = std::string("AB\0CD", 5)}, "AB"},
      {"control and high bytes left out",
       {.version = std::string("A\x01\x1F \x7F\x80\xFF"
                               "B\0",
                               9)},
       "A \x7F"
       "B"},
      {"no 0 byte: to the end of the file",
       {.versionAddress = 0x1500 + end - 3, .version = "xyz"},
       "xyz"},
      {"address 0x0000", {.versionAddress = 0x0000}, "&H000"},
      {"address 0x1501", {.versionAddress = 0x1501}, "&H1501"},
      {"past the end", {.versionAddress = 0x1500 + end + 10}, ""},
  };
  // The version text is expected to stop at a 0 byte or the file's end and to keep only bytes from
  // 0x20 to 0x7F. The addresses 0x0000 and 0x1501 show their address text instead, and an address
  // past the end shows nothing.
  for (const Case& c : cases) {
    dialogs.shown.clear();
    ASSERT_EQ(confirm(file(std::string(c.name) + ".bin", imageBytes(c.shape))), Outcome::Done)
        << c.name;
    EXPECT_EQ(versionShown(), c.shown) << c.name;
  }
}

// The name is UTF-8 throughout: the file opens, and the box names it as given.
TEST_F(FirstStageTest, ANameBeyondAsciiOpensAndIsShownAsGiven) {
  const std::string name = "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC.bin";  // "Grüße €.bin"
  EXPECT_EQ(confirm(file(name, imageBytes({}))), Outcome::Done);
  EXPECT_EQ(versionShown(), "V2.07 2026");

  dialogs.shown.clear();
  // Writing the same name again replaces the first file, now with a wrong marker, so the refusal
  // box must name the non-ASCII path too.
  const std::string path = file(name, imageBytes({.marker = "NOPE00"}));
  EXPECT_EQ(confirm(path), Outcome::Refused);
  EXPECT_EQ(shownText(), notFirmware(path, " 0"));
}

TEST_F(FirstStageTest, FilesThatCannotBeOpened) {
  const std::string fifo = dir.filePath("pipe.bin");
  // The FIFO and the folder give two paths that exist but are not regular files.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::create_directory(dir.path() / "folder.bin"));
  const std::string aFile = file("plain.bin", imageBytes({}));
  struct Case {
    std::string path;
    const char* number;
  } cases[] = {
      {dir.filePath("missing.bin"), "  53"},
      {dir.filePath("no/such/dir/fw.bin"), "  76"},
      {aFile + "/inner.bin", "  76"},  // a regular file stands where a folder should
      {dir.filePath("folder.bin"), "  75"},
      {fifo, "  75"},  // would block in open until a writer came
      {"/dev/zero", "  75"},
      {"", "  53"},
  };
  for (const Case& c : cases) {
    dialogs.shown.clear();
    // The two-space suffixes tell the cases apart: 53 for a missing file or empty path, 76 where a
    // parent folder is missing or is a file, 75 for a folder, FIFO or device.
    EXPECT_EQ(confirm(c.path), Outcome::FileProblem) << c.path;
    const auto& box = shownBox();
    EXPECT_EQ(box.icon, Dialogs::Icon::Critical);
    EXPECT_EQ(box.title.toStdString(), "Error");
    EXPECT_EQ(shownText(), std::string("Open binary file error!") + c.number) << c.path;
  }
}

// An update whose file cannot be opened leaves the session idle; a refused
// or unconfirmed image leaves it as it was. Nothing is sent either way.
TEST(FirmwareUpdateCheck, OnlyAFileProblemClearsTheLinkState) {
  struct Case {
    const char* name;
    bool writeFile;
    std::string marker;
    Dialogs::Answer answer;
    Outcome outcome;
    const char* linkState;
  } cases[] = {
      {"no such file", false, "4700IV", Dialogs::Answer::Ok, Outcome::FileProblem, ""},
      {"no firmware", true, "NOPE00", Dialogs::Answer::Ok, Outcome::Refused, "USB"},
      {"not confirmed", true, "4700IV", Dialogs::Answer::Cancel, Outcome::Declined, "USB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs through both Fwupdate and Fwrescue, each on a fresh rig so nothing carries
    // over between them.
    for (bool rescue : {false, true}) {
      testing::FlashRig rig;
      rig.hid.addReader();
      const std::string path = rig.dir.filePath("fw.bin");
      if (c.writeFile) {
        ASSERT_TRUE(testing::writeBytes(path, imageBytes({.marker = c.marker})));
      }
      rig.dialogs.answers = {c.answer};
      // Set before the call so the check below shows whether the run cleared it.
      rig.session.linkState() = "USB";
      const Outcome outcome = rescue ? Fwrescue(rig.session, rig.image, rig.dialogs, path)
                                     : Fwupdate(rig.session, rig.image, rig.dialogs, path);
      EXPECT_EQ(outcome, c.outcome) << rescue;
      EXPECT_EQ(rig.session.linkState(), c.linkState) << rescue;
      // A reader is attached to the HID emulator, yet no bytes may reach it when the first stage
      // stops the run.
      EXPECT_TRUE(rig.hidTap.sent.empty()) << rescue;
    }
  }
}

}  // namespace
}  // namespace mv4700
