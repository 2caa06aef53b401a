#include "settings/save_target.h"

#include <filesystem>
#include <system_error>

#include "seams/number_text.h"
#include "settings/durable_file.h"
#include "settings/open_for_reading.h"
#include "seams/utf8_path.h"

namespace fs = std::filesystem;

namespace mv4700 {

int saveTargetFault(const std::string& path) {
  if (path.empty()) return fault::kFileNotFound;
  std::error_code error;
  const fs::path file = utf8Path(path);
  // The folder as written, ".." taken away by name as the file dialogs do.
  const fs::path folder = fs::absolute(file, error).lexically_normal().parent_path();
  if (error) return fault::kPathNotFound;
  if (!fs::is_directory(fs::status(folder, error))) return fault::kPathNotFound;
  // The save writes a new file beside the old one and renames it over.
  if (!isWritable(folder)) return fault::kFileAccess;
  const fs::file_status status = fs::status(file, error);
  if (fs::exists(status) && (!fs::is_regular_file(status) || !isWritable(file))) {
    return fault::kFileAccess;
  }
  return fault::kNone;
}

Outcome checkSaveTarget(const std::string& path, Dialogs& dialogs) {
  const int fault = saveTargetFault(path);
  if (fault == fault::kNone) return Outcome::Done;
  dialogs.show(Dialogs::Icon::Critical, Dialogs::Buttons::Ok, std::string("Error"),
               "Save settings to file " + path + " Error!!" + signedNumberText(fault));
  return Outcome::FileProblem;
}

}  // namespace mv4700
