/*
 * Exercises Savesettings and Loadsettings on files in a scratch folder, recording status lines and
 * dialogs. Tests compare whole file bytes, load files with every line end, and mutate single lines
 * to reach each numbered load error or push values out of range. Open failures must report the
 * same code as the firmware loader. A failed save must leave the existing file, its permissions
 * and its symbolic links as they were.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "firmware/firmware_file.h"
#include "tests/settings/settings_samples.h"
#include "tests/support/plain_fields.h"
#include "tests/support/recording_status_box.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scripted_dialogs.h"
#include "widgets/qt_bridge.h"

namespace mv4700 {
namespace {

namespace fs = std::filesystem;

using testing::PlainFields;
using testing::RecordingStatusBox;
using testing::ScriptedDialogs;
using Lines = std::vector<std::string>;

// Loading this gives nonDefaultFields. It has two signature lines, then a header line and a value
// line for each of the ten sections, so section k (from 0) has its header at index 2 + 2k and its
// value at 3 + 2k.
const Lines kNonDefaultLines{"[4700-01 Settings File]",
                             "iButton Reader 4700 Mirevantis Inc.",
                             "[PREFIX]",
                             "ID:",
                             "[START]",
                             "3",
                             "[NUMBER]",
                             "8",
                             "[POSTIFIX]",
                             "x,y",
                             "[DELIMITER]",
                             "3",
                             "[ONREMOVE]",
                             "X",
                             "[BUZZER]",
                             " 0 ",
                             "[BAUD]",
                             "6",
                             "[PS2KBLOCK]",
                             " 1 ",
                             "[CAPSLOCK]",
                             " 1 "};

Bytes bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Ends every line with eol, the last one included, so the bytes end in a line break as a saved
// file does.
Bytes joined(const Lines& lines, const char* eol = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + eol;
  return bytes(text);
}

Lines firstLines(const Lines& lines, std::size_t count) {
  return Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
}

bool contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

// Each test gets a new scratch folder, status box and dialogs, so recorded lines and dialogs start
// empty.
class SettingsFileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name = "s.mvs") const { return dir.filePath(name); }

  void write(const Bytes& content, const std::string& name = "s.mvs") {
    ASSERT_TRUE(testing::writeFileBytes(path(name), content)) << path(name);
  }
  Bytes read(const std::string& name = "s.mvs") const { return testing::readFileBytes(path(name)); }

  Outcome save(const SettingsFields& fields, const std::string& p) {
    return Savesettings(p, fields, status, dialogs);
  }
  Outcome load(SettingsFields& fields, const std::string& p) {
    return Loadsettings(p, fields, status, dialogs);
  }

  // The status line a load adds once the file at path() is open.
  QString openedLine() const { return qt("Settings file: " + path() + " opened."); }

  // Requires exactly one dialog, with this text, the Error title, the critical icon and only an Ok
  // button.
  void expectOneErrorBox(const std::string& text) {
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(str(dialogs.shown[0].text), text);
    EXPECT_EQ(dialogs.shown[0].title, "Error");
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Critical);
    EXPECT_EQ(dialogs.shown[0].buttons, Dialogs::Buttons::Ok);
  }

  // Sorted so the comparison does not depend on directory order. Used to show that saves leave no
  // extra files behind.
  std::vector<std::string> namesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }

  testing::ScratchFolder dir;
  RecordingStatusBox status;
  ScriptedDialogs dialogs;
};

TEST_F(SettingsFileTest, DefaultsSaveAsTheKnownFileAndLoadBack) {
  // The expected bytes are the whole default file: CRLF line ends, empty value lines for empty
  // texts, and check boxes as a digit between two spaces.
  save(PlainFields(), path());
  EXPECT_EQ(read(), bytes("[4700-01 Settings File]\r\n"
                          "iButton Reader 4700 Mirevantis Inc.\r\n"
                          "[PREFIX]\r\n\r\n[START]\r\n1\r\n[NUMBER]\r\n16\r\n"
                          "[POSTIFIX]\r\n\r\n[DELIMITER]\r\n0\r\n[ONREMOVE]\r\n\r\n"
                          "[BUZZER]\r\n 1 \r\n[BAUD]\r\n0\r\n[PS2KBLOCK]\r\n 0 \r\n"
                          "[CAPSLOCK]\r\n 0 \r\n"));
  EXPECT_EQ(status.lines, QStringList{qt("Settings saved ok to : " + path())});

  // Loading into non-default fields proves that the file sets every field. mid(1) skips the save
  // line before the two lines a load adds.
  PlainFields loaded = testing::nonDefaultFields();
  EXPECT_EQ(load(loaded, path()), Outcome::Done);
  EXPECT_TRUE(testing::sameFields(loaded, PlainFields()));
  EXPECT_TRUE(dialogs.shown.isEmpty());
  EXPECT_EQ(status.lines.mid(1), (QStringList{openedLine(), "Settings put on all fields."}));
}

TEST_F(SettingsFileTest, TrickyTextsSurviveSaveAndLoad) {
  PlainFields saved = testing::nonDefaultFields();
  // A comma, a quote and a lone space must come back as they were.
  saved.setText(Field::Text1, "A,B");
  saved.setText(Field::Text2, "\"quote");
  saved.setText(Field::Text3, " ");
  save(saved, path());
  PlainFields loaded;
  load(loaded, path());
  EXPECT_TRUE(testing::sameFields(loaded, saved));

  // Latin-1 characters: one byte each in the file, UTF-8 text in the fields;
  // seven of them (fourteen bytes of UTF-8) are within the limit.
  saved.setText(Field::Text1, "\xC2\xA9\xC3\x84\xC3\x9F\xC3\xA9\xC3\xB1\xC3\xBE\xC3\xBF");
  save(saved, path());
  // The seven characters appear as seven single bytes on a line of their own.
  EXPECT_TRUE(contains(read(), bytes("\r\n\xA9\xC4\xDF\xE9\xF1\xFE\xFF\r\n")));
  load(loaded, path());
  EXPECT_TRUE(testing::sameFields(loaded, saved));
}

TEST_F(SettingsFileTest, EveryLineEndLoadsTheSame) {
  // The trailing lines follow the last section and must not be read. The streamed value only tells
  // the line ends apart in the failure message.
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    Bytes content = joined(kNonDefaultLines, eol);
    const Bytes trailing = bytes("trailing lines\r\nare not read\n");
    content.insert(content.end(), trailing.begin(), trailing.end());
    write(content);
    PlainFields loaded;
    load(loaded, path());
    EXPECT_TRUE(testing::sameFields(loaded, testing::nonDefaultFields())) << (eol[0] == '\r');
  }
  EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Error N checks signature line N (1, 2) or the header of section N - 3; the
// sections before it are already applied. A header can be wrong, missing
// (the value line takes its place) or cut off by the end of the file.
TEST_F(SettingsFileTest, EachErrorNumberKeepsWhatWasAppliedBeforeIt) {
  // Misspelt alters the header, Missing deletes it, and CutBefore ends the file just before it.
  enum Mutation { Misspelt, Missing, CutBefore };
  for (int n = 1; n <= 12; ++n) {
    // Index of the checked line. n = 1 or 2 gives 0 or 1, and from n = 3 it is the header of
    // section n - 3, e.g. n = 5 gives 6, the [NUMBER] header.
    const std::size_t line = n <= 2 ? n - 1 : 2 + 2 * (n - 3);
    // Sections before the failing one are already applied, e.g. for n = 5 the prefix and the
    // start.
    const int applied = std::max(0, n - 3);
    for (Mutation m : {Misspelt, Missing, CutBefore}) {
      Lines lines = kNonDefaultLines;
      // The first signature line changes only in letter case, so the check must be case-exact.
      // Other lines get a trailing space.
      if (m == Misspelt) lines[line] = n == 1 ? "[4700-01 settings file]" : lines[line] + ' ';
      if (m == Missing) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line));
      if (m == CutBefore) lines = firstLines(lines, line);
      write(joined(lines));
      // Cleared each round so that the dialog and status checks see only this load.
      status.clear();
      dialogs.shown.clear();
      PlainFields loaded;
      const Outcome outcome = load(loaded, path());

      SCOPED_TRACE(::testing::Message() << "error " << n << " mutation " << m);
      EXPECT_EQ(outcome, Outcome::Refused);
      expectOneErrorBox("Settings file error! " + std::to_string(n));
      // Only the opened line is recorded, because a refused load never reaches the line saying all
      // fields were set.
      EXPECT_EQ(status.lines, QStringList{openedLine()});
      const PlainFields expected = testing::nonDefaultFields();
      // kAllFields follows the file's section order. The first `applied` fields must hold the
      // non-default values, and the rest must keep their defaults.
      for (int i = 0; i < 10; ++i) {
        const Field f = kAllFields[static_cast<std::size_t>(i)];
        const PlainFields::State want = i < applied ? expected.state(f) : PlainFields().state(f);
        EXPECT_EQ(loaded.state(f), want) << "field " << i;
      }
    }
  }
}

TEST_F(SettingsFileTest, ValueLinesPastTheEndReadAsEmpty) {
  // Ends after the [BUZZER] header: the buzzer takes an empty line (0), then
  // the missing [BAUD] header fails.
  write(joined(firstLines(kNonDefaultLines, 15)));
  // Check3 starts at 1, so clearing it shows that the buzzer's missing value line was read as 0.
  // Error 10 is section 7, the baud.
  PlainFields loaded;
  loaded.setValue(Field::Check3, 1);
  load(loaded, path());
  expectOneErrorBox("Settings file error! 10");
  EXPECT_EQ(loaded.value(Field::Check3), 0);

  // Ends after the last header: CapsLock clears and the load completes.
  dialogs.shown.clear();
  // Twenty-one lines end right after the [CAPSLOCK] header at index 20.
  write(joined(firstLines(kNonDefaultLines, 21)));
  load(loaded, path());
  EXPECT_TRUE(dialogs.shown.isEmpty());
  EXPECT_EQ(loaded.value(Field::Check2), 0);
  EXPECT_EQ(status.lines.last(), "Settings put on all fields.");
}

TEST_F(SettingsFileTest, ValueLinesAreBroughtIntoRange) {
  const struct {
    // Value line indexes: 3 prefix, 5 start, 7 number, 11 delimiter, 15 buzzer, 17 baud, 21
    // CapsLock.
    std::size_t valueLine;  // index in the file
    const char* value;
    Field field;
    const char* text;  // shown text (UTF-8), or the value of a check box
    const char* tag;
  } cases[] = {
      {3, "ABCDEFGHI", Field::Text1, "ABCDEFG", ""},
      // Seven characters of the file, each one byte there and UTF-8 here.
      {3, "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9", Field::Text1,
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", ""},
      {5, "0", Field::Combo1, "1", ""},
      {5, "17", Field::Combo1, "16", ""},
      {5, "-3", Field::Combo1, "1", ""},
      {5, "2.5", Field::Combo1, "2", ""},
      {5, "3.5", Field::Combo1, "4", ""},
      {5, "  12 apples", Field::Combo1, "12", ""},
      {5, "none", Field::Combo1, "1", ""},
      {5, "inf", Field::Combo1, "1", ""},
      {5, "1e400", Field::Combo1, "16", ""},
      {5, "-99999999999", Field::Combo1, "1", ""},
      {7, "0.5", Field::Combo2, "1", ""},
      {7, "40000", Field::Combo2, "16", ""},
      {11, "7", Field::Combo3, "Disable", "4"},
      {11, "-1", Field::Combo3, "<CR+LF>", "0"},
      {11, "2", Field::Combo3, "<LF>", "2"},
      {17, "5", Field::Combo4, "9600", "0"},
      {17, "8", Field::Combo4, "57600", "8"},
      {17, "9.4", Field::Combo4, "115200", "9"},
      {17, "10", Field::Combo4, "9600", "0"},
      {17, "-6", Field::Combo4, "9600", "0"},
      {15, " 1 ", Field::Check3, "1", ""},
      {15, "2", Field::Check3, "0", ""},
      {15, "1.0", Field::Check3, "1", ""},
      {15, "0.6", Field::Check3, "0", ""},
      {21, "+1", Field::Check2, "1", ""},
      {21, "1e0", Field::Check2, "1", ""},
  };
  // Texts are cut to seven characters. Start and number are rounded half to even and held to
  // 1..16, so "0.5" rounds to 0 and becomes 1. The delimiter is held to 0..4. A baud value outside
  // the known codes falls back to code 0, 9600. A check box is on only when the number is exactly
  // 1, so "0.6" and "2" give off.
  for (const auto& c : cases) {
    Lines lines = kNonDefaultLines;
    lines[c.valueLine] = c.value;
    write(joined(lines));
    PlainFields loaded;
    load(loaded, path());
    SCOPED_TRACE(c.value);
    EXPECT_EQ(status.lines.last(), "Settings put on all fields.");
    // Check boxes hold a number, compared as its decimal text. Other fields compare their shown
    // text and their code.
    if (c.field == Field::Check1 || c.field == Field::Check2 || c.field == Field::Check3) {
      EXPECT_EQ(std::to_string(loaded.value(c.field)), c.text);
    } else {
      EXPECT_EQ(loaded.text(c.field), c.text);
      EXPECT_EQ(loaded.tag(c.field), c.tag);
    }
  }
  EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(SettingsFileTest, LoadKeepsADisabledCapsLockBoxDisabled) {
  write(joined(kNonDefaultLines));
  PlainFields loaded;
  // The load still sets CapsLock on, but it must not enable a box that was disabled.
  loaded.setEnabled(Field::Check2, false);
  load(loaded, path());
  EXPECT_EQ(loaded.value(Field::Check2), 1);
  EXPECT_FALSE(loaded.enabled(Field::Check2));
}

// Settings and firmware files are opened alike, so both name a failure the same.
TEST_F(SettingsFileTest, OpenFailuresNameTheirCodeAndChangeNothing) {
  // s.mvs is a regular file, so the path s.mvs/inner.mvs has a file where a directory should be.
  write(bytes("not a directory"));
  const std::string fifo = path("pipe.mvs");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    int code;
  } cases[] = {
      {path("missing.mvs"), 53},
      {"", 53},
      {path("no-such-dir/s.mvs"), 76},
      {path("s.mvs/inner.mvs"), 76},  // a regular file stands where a directory should
      {dir.path(), 75},
      {fifo, 75},         // opening would wait for a writer
      {"/dev/zero", 75},  // one line without end
  };
  // The codes, as the cases show them: 53 for a missing file or an empty path, 76 when a directory
  // in the path is missing or is a file, and 75 for a directory, a pipe or a device.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    dialogs.shown.clear();
    PlainFields loaded;
    EXPECT_EQ(load(loaded, c.path), Outcome::FileProblem);
    expectOneErrorBox("Settings file " + c.path + " not found!  " + std::to_string(c.code));
    EXPECT_TRUE(testing::sameFields(loaded, PlainFields()));
    FirmwareImage image;
    // The firmware loader must report the same code for the same path.
    EXPECT_EQ(loadFirmwareFile(image, c.path).openFailure, c.code);
  }
  EXPECT_TRUE(status.lines.isEmpty());
}

TEST_F(SettingsFileTest, NamesAreUtf8) {
  const std::string name = "r\xC3\xA9glages \xE2\x82\xAC.mvs";  // "réglages €.mvs"
  // The folder must hold exactly this name, byte for byte, so the name is passed through as UTF-8.
  EXPECT_EQ(save(testing::nonDefaultFields(), path(name)), Outcome::Done);
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{name});
  PlainFields loaded;
  EXPECT_EQ(load(loaded, path(name)), Outcome::Done);
  EXPECT_TRUE(testing::sameFields(loaded, testing::nonDefaultFields()));
  EXPECT_EQ(status.lines.first(), qt("Settings saved ok to : " + path(name)));
}

// Limits the size of files this process may write; root is bound by it too.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored first, so a write past the limit fails with an error instead of ending the
  // process. Only the soft limit changes.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the limit, then the signal handler, so later tests can write freely.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

TEST_F(SettingsFileTest, AFailedSaveLeavesTheExistingFileAsItWas) {
  const Bytes existing = bytes("existing settings\r\n");
  write(existing);

  PlainFields lineBreak;
  lineBreak.setText(Field::Text1, "A\rB");
  PlainFields beyondLatin1;
  beyondLatin1.setText(Field::Text3, "\xE2\x82\xAC");  // the euro sign
  // A carriage return in a text would split its value line, and the euro sign has no Latin-1 byte.
  // Both saves are refused before anything is written.
  EXPECT_EQ(save(lineBreak, path()), Outcome::Refused);
  EXPECT_EQ(save(beyondLatin1, path()), Outcome::Refused);
  {
    // The default file is longer than 40 bytes, so the write stops part way and gives FileProblem.
    FileSizeLimit limit(40);  // the write runs out of room half-way
    EXPECT_EQ(save(PlainFields(), path()), Outcome::FileProblem);
  }
  EXPECT_EQ(read(), existing);
  // A regular file where a directory should be, and a directory where the file should be.
  EXPECT_EQ(save(PlainFields(), path("s.mvs/inner.mvs")), Outcome::FileProblem);
  EXPECT_EQ(save(PlainFields(), dir.path()), Outcome::FileProblem);

  // One dialog per failed save: two refusals, the size limit and the two bad paths. The last one
  // names the directory.
  ASSERT_EQ(dialogs.shown.size(), 5);
  EXPECT_EQ(str(dialogs.shown[4].text), "Save settings to file " + dir.path() + " Error!!");
  EXPECT_EQ(dialogs.shown[4].title, "Error");
  EXPECT_EQ(dialogs.shown[4].icon, Dialogs::Icon::Critical);
  EXPECT_TRUE(status.lines.isEmpty());
  EXPECT_EQ(read(), existing);
  // Only the original file remains, so no partial or temporary file is left.
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"s.mvs"});
}

TEST_F(SettingsFileTest, ASaveKeepsTheFilesPermissions) {
  write(bytes("old"));
  const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  // The file's mode must survive the save, not be replaced by the mode of a new file.
  fs::permissions(path(), kept);
  ASSERT_EQ(save(PlainFields(), path()), Outcome::Done);
  EXPECT_EQ(fs::status(path()).permissions(), kept);
  EXPECT_EQ(read(), *settingsFileBytes(PlainFields()));

  // Unusual bits the process's file mask would take away from a new file.
  fs::permissions(path(), fs::perms::all);
  // fs::perms::all is every read, write and execute bit, and the save must keep them exactly.
  ASSERT_EQ(save(PlainFields(), path()), Outcome::Done);
  EXPECT_EQ(fs::status(path()).permissions(), fs::perms::all);
}

TEST_F(SettingsFileTest, ASaveThroughASymbolicLinkReplacesItsTarget) {
  fs::create_directory(path("real"));
  write(bytes("old"), "real/target.mvs");
  fs::create_symlink("real/target.mvs", path("link.mvs"));  // relative to the link's folder
  fs::create_symlink(path("link.mvs"), path("chain.mvs"));  // a link to a link

  // The save follows both links. The links stay links, the final target gets the new bytes, and no
  // file appears beside them.
  ASSERT_EQ(save(testing::nonDefaultFields(), path("chain.mvs")), Outcome::Done);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path("chain.mvs"))));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path("link.mvs"))));
  EXPECT_EQ(read("real/target.mvs"), *settingsFileBytes(testing::nonDefaultFields()));
  EXPECT_EQ(namesInFolder(), (std::vector<std::string>{"chain.mvs", "link.mvs", "real"}));

  // A link whose target is not there yet: the target is made, the link stays.
  fs::create_symlink("real/new.mvs", path("dangling.mvs"));
  ASSERT_EQ(save(PlainFields(), path("dangling.mvs")), Outcome::Done);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path("dangling.mvs"))));
  EXPECT_EQ(read("real/new.mvs"), *settingsFileBytes(PlainFields()));
}

}  // namespace
}  // namespace mv4700
