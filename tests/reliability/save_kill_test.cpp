#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "settings/settings_file.h"
#include "tests/support/plain_fields.h"
#include "tests/support/recording_status_box.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scripted_dialogs.h"

namespace mv4700::testing {
namespace {

PlainFields filledWith(char c) {
  PlainFields fields;
  fields.setText(Field::Text1, std::string(200000, c));
  fields.setText(Field::Text3, std::string(200000, c));
  return fields;
}

// A process saving over the same file again and again is killed at random
// moments: what it leaves is always one whole save, never a mix of two.
TEST(SaveKillTest, AKilledSaveLeavesTheOldOrTheNewFile) {
  ScratchFolder dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir.filePath("big.mvs");
  const PlainFields first = filledWith('a');
  const PlainFields second = filledWith('b');
  const Bytes firstBytes = settingsFileBytes(first).value();
  const Bytes secondBytes = settingsFileBytes(second).value();
  ASSERT_GT(firstBytes.size(), 400000u);

  RecordingStatusBox box;
  ScriptedDialogs dialogs;
  Savesettings(path, first, box, dialogs);

  std::mt19937 random(4700);
  std::uniform_int_distribution<int> micros(500, 30000);
  int replaced = 0;
  for (int kill = 0; kill < 20; ++kill) {
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) {
        Savesettings(path, i % 2 ? first : second, box, dialogs);
        if (i == 0) (void)!::write(saved[1], "s", 1);
      }
    }
    // Once its first save is whole, so that a busy disk cannot leave every
    // kill before it; then at a random moment of the saves that follow.
    ::close(saved[1]);
    pollfd firstSave{saved[0], POLLIN, 0};
    EXPECT_EQ(::poll(&firstSave, 1, 20000), 1) << "no save within 20 s";
    ::close(saved[0]);
    usleep(static_cast<useconds_t>(micros(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const Bytes left = readFileBytes(path);
    EXPECT_TRUE(left == firstBytes || left == secondBytes)
        << "kill " << kill << ": " << left.size() << " bytes of a mix";
    if (left == secondBytes) ++replaced;
  }
  // The kills did land after whole saves, not only before the first one.
  EXPECT_GT(replaced, 0);
}

}  // namespace
}  // namespace mv4700::testing
