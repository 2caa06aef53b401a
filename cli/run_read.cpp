#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/output.h"
#include "cli/run_context.h"
#include "cli/settings_text.h"
#include "cli/stream_status_box.h"
#include "cli/terminal_dialogs.h"
#include "cli/text_format.h"
#include "commands/commands.h"
#include "seams/text.h"
#include "settings/plain_fields.h"
#include "settings/save_target.h"
#include "settings/settings_file.h"

namespace mv4700::cli {

namespace {

// A path cut into its folder, the stem of its file name and the suffix after
// the name's last dot ("dir/bench.mvs": "dir/", "bench", "mvs"). Without a
// suffix the stem is the whole name ("bench." too); the folder of a bare name
// is ".".
struct PathParts {
  std::string folder;
  std::string stem;
  std::string suffix;
};

// Folders end at '/', and on Windows at '\\' too.
constexpr char kSeparators[] = {'/', static_cast<char>(std::filesystem::path::preferred_separator),
                                '\0'};

PathParts pathParts(const std::string& path) {
  const std::size_t slash = path.find_last_of(kSeparators);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  PathParts parts;
  parts.folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) parts.suffix = name.substr(dot + 1);
  parts.stem = parts.suffix.empty() ? name : name.substr(0, dot);
  return parts;
}

// The number N of a file name "STEM-N.SUFFIX" (at least three digits); 0 for
// any other name, and for a number too large to count.
int fileNumber(const std::string& name, const PathParts& parts) {
  const std::string head = parts.stem + "-";
  const std::string tail = parts.suffix.empty() ? std::string() : "." + parts.suffix;
  if (name.size() < head.size() + 3 + tail.size() || !name.starts_with(head) ||
      !name.ends_with(tail))
    return 0;
  const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return parseInt(digits).value_or(0);
}

}  // namespace

std::string numberedPath(const std::string& path, int readerNumber) {
  if (readerNumber <= 0) return path;
  const std::string suffix = pathParts(path).suffix;
  const std::string number = "-" + zeroPadded(readerNumber, 3);
  if (suffix.empty()) return path + number;
  return path.substr(0, path.size() - suffix.size() - 1) + number + "." + suffix;
}

int highestNumberedFile(const std::string& path) {
  const PathParts parts = pathParts(path);
  int highest = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(parts.folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Files only, as a listing shows them: no hidden ones, no folders.
    std::error_code notFile;
    if (name.starts_with('.') || !it->is_regular_file(notFile)) continue;
    highest = std::max(highest, fileNumber(name, parts));
  }
  return highest;
}

int runRead(RunContext& run) {
  const std::string& file = run.invocation.file;
  const std::string path = numberedPath(file, run.readerNumber);
  if (!file.empty()) {
    const Outcome writable = checkSaveTarget(path, run.dialogs);
    if (writable != Outcome::Done) return run.exitStatus(writable);
  }
  PlainFields fields;
  const Outcome outcome = readSettings(run.session, fields);
  if (outcome != Outcome::Done) return run.exitStatus(outcome);

  run.output.fields()["settings"] = settingsJson(fields);
  if (file.empty()) {
    for (const std::string& line : settingsLines(fields)) run.output.line(line);
    return run.exitStatus(outcome);
  }
  const Outcome saved = Savesettings(path, fields, run.status, run.dialogs);
  run.status.refresh();
  if (saved == Outcome::Done) run.output.fields()["file"] = path;
  return run.exitStatus(saved);
}

}  // namespace mv4700::cli
