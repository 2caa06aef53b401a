#include "fileaction/file_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_dialogs.h"

namespace mv4700 {
namespace {

using testing::ScriptedDialogs;
using Runs = std::vector<std::string>;

// Stand-in file actions that note each run as "load <path>", "save <path>" or
// "firmware <path>".
struct RecordedRuns {
  Runs runs;
  FileActionHandlers handlers() {
    auto note = [this](const char* what) {
      return [this, what](const std::string& path) { runs.push_back(what + (' ' + path)); };
    };
    return {note("load"), note("save"), note("firmware")};
  }
};

TEST(FileActions, ConfirmBuildsThePathAndTheConfirmedCode) {
  const auto open = ChooserMode::OpenSettings;
  const auto save = ChooserMode::SaveSettings;
  const auto firmware = ChooserMode::FirmwareUpdate;
  const struct {
    const char* what;
    ChooserMode mode;
    const char* directory;
    const char* name;
    const char* path;
    int code;
    const char* run;
  } cases[] = {
      {"root and name", open, "/", "a.mvs", "/a.mvs", 2, "load"},
      {"directory and name", open, "/home/op/data", "a.mvs", "/home/op/data/a.mvs", 2, "load"},
      // Short directories are no roots: a length rule would give "/tmpa.mvs".
      {"short directory", open, "/tmp", "a.mvs", "/tmp/a.mvs", 2, "load"},
      {"one-letter directory", open, "/a", "b", "/a/b", 2, "load"},
      {"directory with separator", open, "/srv/", "a", "/srv/a", 2, "load"},
      {"save adds suffix", save, "/d", "cfg", "/d/cfg.mvs", 4, "save"},
      {"save keeps suffix", save, "/d", "cfg.mvs", "/d/cfg.mvs", 4, "save"},
      {"suffix case counts", save, "/d", "cfg.MVS", "/d/cfg.MVS.mvs", 4, "save"},
      {"suffix must end the name", save, "/", "cfg.mvs.bak", "/cfg.mvs.bak.mvs", 4, "save"},
      {"open adds no suffix", open, "/d", "cfg", "/d/cfg", 2, "load"},
      {"firmware adds no suffix", firmware, "/d", "cfg", "/d/cfg", 6, "firmware"},
      {"UTF-8 names", save, "/d/\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC",
       "/d/\xC3\xA9t\xC3\xA9/\xE2\x82\xAC.mvs", 4, "save"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedRuns recorded;
    FileActions actions(recorded.handlers());
    ScriptedDialogs dialogs;
    actions.await(c.mode);
    EXPECT_TRUE(actions.confirm(c.directory, c.name, dialogs));
    EXPECT_EQ(actions.filePath(), c.path);
    EXPECT_EQ(actions.fileAction(), c.code);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    actions.onMainWindowActivated();
    EXPECT_EQ(recorded.runs, Runs{c.run + (' ' + std::string(c.path))});
  }
}

TEST(FileActions, EmptyNameIsRefusedAndChangesNothing) {
  for (const ChooserMode mode :
       {ChooserMode::OpenSettings, ChooserMode::SaveSettings, ChooserMode::FirmwareUpdate}) {
    SCOPED_TRACE(static_cast<int>(mode));
    RecordedRuns recorded;
    FileActions actions(recorded.handlers());
    ScriptedDialogs dialogs;

    // A path from an earlier confirmation must survive the refusal.
    actions.await(ChooserMode::OpenSettings);
    EXPECT_TRUE(actions.confirm("/d", "old.mvs", dialogs));
    actions.onMainWindowActivated();
    recorded.runs.clear();

    actions.await(mode);
    EXPECT_FALSE(actions.confirm("/d", "", dialogs));
    EXPECT_EQ(actions.fileAction(), chooserModeLook(mode).waitingCode);
    EXPECT_EQ(actions.filePath(), "/d/old.mvs");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Please select a file!");
    EXPECT_EQ(dialogs.shown[0].title, "");
    EXPECT_EQ(dialogs.shown[0].buttons, Dialogs::Buttons::Ok);
    actions.onMainWindowActivated();
    EXPECT_TRUE(recorded.runs.empty());
  }
}

TEST(FileActions, EachConfirmationRunsItsActionOnce) {
  RecordedRuns recorded;
  FileActions actions(recorded.handlers());
  ScriptedDialogs dialogs;

  actions.await(ChooserMode::SaveSettings);
  actions.confirm("/d", "cfg", dialogs);
  for (int i = 0; i < 3; ++i) actions.onMainWindowActivated();
  EXPECT_EQ(actions.fileAction(), 4);  // the code stays after the run

  actions.await(ChooserMode::OpenSettings);
  actions.confirm("/d", "cfg.mvs", dialogs);
  actions.onMainWindowActivated();
  actions.onMainWindowActivated();

  // The same file confirmed again is a new confirmation and runs again.
  actions.await(ChooserMode::OpenSettings);
  actions.confirm("/d", "cfg.mvs", dialogs);
  actions.onMainWindowActivated();

  EXPECT_EQ(recorded.runs, (Runs{"save /d/cfg.mvs", "load /d/cfg.mvs", "load /d/cfg.mvs"}));
}

TEST(FileActions, ActivationWithoutConfirmationRunsNothing) {
  RecordedRuns recorded;
  FileActions actions(recorded.handlers());
  ScriptedDialogs dialogs;

  actions.onMainWindowActivated();  // first display: code 0
  for (ChooserMode mode :
       {ChooserMode::OpenSettings, ChooserMode::SaveSettings, ChooserMode::FirmwareUpdate}) {
    actions.await(mode);
    actions.onMainWindowActivated();  // the user switches windows while the chooser waits
  }
  // A confirmation overtaken by a new menu command before the main window
  // was activated is dropped with its code.
  actions.confirm("/d", "fw.bin", dialogs);
  actions.await(ChooserMode::SaveSettings);
  actions.onMainWindowActivated();

  EXPECT_TRUE(recorded.runs.empty());
  EXPECT_EQ(actions.fileAction(), 3);
}

TEST(FileActions, ActionThatActivatesTheMainWindowAgainRunsOnce) {
  // A load that fails shows a box; closing it activates the main window while
  // the load is still running.
  FileActions* self = nullptr;
  int loads = 0;
  FileActions actions({[&](const std::string&) {
                         ++loads;
                         self->onMainWindowActivated();
                       },
                       {},
                       {}});
  self = &actions;
  ScriptedDialogs dialogs;
  actions.await(ChooserMode::OpenSettings);
  actions.confirm("/d", "a.mvs", dialogs);
  actions.onMainWindowActivated();
  EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace mv4700
