/*
 * Keeps the pending file action as a code and runs its handler once per confirmation. await stores
 * the mode's waiting code, confirm builds the full path, adds the settings suffix when saving and
 * steps a waiting code up to its confirmed code, and onMainWindowActivated maps that code to load,
 * save or firmware and calls it.
 */
#include "fileaction/file_actions.h"

#include "fileaction/chosen_path.h"

namespace mv4700 {

namespace {
constexpr std::int16_t kOpenWaiting = chooserModeLook(ChooserMode::OpenSettings).waitingCode;
constexpr std::int16_t kSaveWaiting = chooserModeLook(ChooserMode::SaveSettings).waitingCode;
constexpr std::int16_t kFirmwareWaiting = chooserModeLook(ChooserMode::FirmwareUpdate).waitingCode;
}  // namespace

void FileActions::await(ChooserMode mode) {
  fileAction_ = chooserModeLook(mode).waitingCode;
  // A new choice drops any confirmation that has not run yet.
  confirmedNotRun_ = false;
}

bool FileActions::confirm(const std::string& directory, const std::string& name, Dialogs& dialogs) {
  if (name.empty()) {
    dialogs.show(Dialogs::Icon::None, Dialogs::Buttons::Ok, std::string(),
                 std::string("Please select a file!"));
    return false;
  }
  filePath_ = joinDirectoryAndName(directory, name);
  if (fileAction_ == kSaveWaiting) filePath_ = withSettingsSuffix(filePath_);
  if (fileAction_ == kOpenWaiting || fileAction_ == kSaveWaiting ||
      fileAction_ == kFirmwareWaiting) {
    // Only a waiting code steps up, so a second confirm before the dispatch cannot step it twice.
    ++fileAction_;
    confirmedNotRun_ = true;
  }
  return true;
}

void FileActions::onMainWindowActivated() {
  if (!confirmedNotRun_) return;
  // Used up before the action runs: its own message boxes activate the main
  // window again while it is still running.
  confirmedNotRun_ = false;
  const std::function<void(const std::string&)>* action = nullptr;
  switch (fileAction_) {
    case kOpenWaiting + 1:
      action = &handlers_.load;
      break;
    case kSaveWaiting + 1:
      action = &handlers_.save;
      break;
    case kFirmwareWaiting + 1:
      action = &handlers_.firmware;
      break;
    default:
      return;
  }
  const std::string path = filePath_;  // the action may start another choice
  if (*action) (*action)(path);
}

}  // namespace mv4700
