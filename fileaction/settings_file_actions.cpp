/*
 * Builds the handler set for FileActions: load and save capture the fields, status box and dialogs
 * by reference and pass the confirmed path to Loadsettings or Savesettings, and firmware is moved
 * in.
 */
#include "fileaction/settings_file_actions.h"

#include "settings/settings_file.h"

namespace mv4700 {

FileActionHandlers settingsFileHandlers(SettingsFields& fields, StatusBox& status, Dialogs& dialogs,
                                        std::function<void(const std::string&)> firmware) {
  return {
      [&fields, &status, &dialogs](const std::string& path) {
        Loadsettings(path, fields, status, dialogs);
      },
      [&fields, &status, &dialogs](const std::string& path) {
        Savesettings(path, fields, status, dialogs);
      },
      std::move(firmware),
  };
}

}  // namespace mv4700
