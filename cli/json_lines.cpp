/*
 * Builds the --json objects: where a reader is, a reader's closing line, the tally and a usage
 * error. jsonLine prints each of them as one compact line.
 */
#include "cli/json_lines.h"

#include <cmath>

#include "cli/exit_status.h"
#include "link/reader_list.h"
#include "seams/text.h"

namespace mv4700::cli {

namespace {

// Seconds to a tenth, halves rounded up; a whole number prints without a
// decimal point.
Json tenths(double seconds) {
  // For example, 2.35 becomes floor(24.0) / 10 = 2.4, and 3.0 becomes the integer 3. The 1e15
  // bound keeps the cast within the range of long long.
  const double rounded = std::floor(seconds * 10 + 0.5) / 10.0;
  if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e15)
    return static_cast<long long>(rounded);
  return rounded;
}

}  // namespace

Json readerJson(const ListedReader& reader) {
  if (reader.usb) return {{"link", "USB"}, {"path", reader.path}};
  return {{"link", "RS232"},
          {"path", reader.path},
          {"port", "COM" + decimalText(reader.comPort)},
          {"baud", parseInt(reader.baud).value_or(0)}};
}

Json readerLineJson(Json fields, const std::string& command, const ReaderEnd& end) {
  fields["command"] = command;
  fields["reader"] = end.reader;
  // The reader's location fields overwrite same-named command fields, and result, exitStatus and
  // seconds are written afterwards, so those three always win.
  for (const auto& [key, value] : end.where.items()) fields[key] = value;
  fields["result"] = end.result;
  fields["exitStatus"] = end.exitStatus;
  fields["seconds"] = tenths(end.seconds);
  return fields;
}

Json tallyJson(const std::string& command, const Tally& tally, int exitStatus) {
  return {{"command", command},         {"readers", tally.readers}, {"done", tally.done},
          {"declined", tally.declined}, {"failed", tally.failed},   {"exitStatus", exitStatus}};
}

Json usageErrorJson(const std::string& command, const std::string& error) {
  return {{"command", command}, {"exitStatus", exit_status::kUsage}, {"error", error}};
}

std::string jsonLine(const Json& object) {
  // Indent -1 gives a single line. ensure_ascii false keeps non-ASCII text as it is, and replace
  // substitutes invalid UTF-8 instead of throwing.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace mv4700::cli
