#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace mv4700 {
struct ListedReader;
}

namespace mv4700::cli {

// A JSON value as --json prints it. Keys are kept in sorted order, as every
// line has always printed them.
using Json = nlohmann::json;

// The objects --json prints, one shape for every command: each holds
// `command` and `exitStatus`; a line of --watch or --all is one reader's and
// adds `reader` (its number); a reader's link is `link` with `path`, and for
// RS232 `port` and `baud`.

// Where a reader is: {"link": "USB", "path"} or {"link": "RS232", "path",
// "port", "baud"}.
Json readerJson(const ListedReader& reader);

// One reader's line under --watch or --all: its command's fields, then the
// reader's number, link and how it ended.
struct ReaderEnd {
  int reader = 0;
  Json where = Json::object();  // readerJson(); empty when no reader answered
  std::string result;           // done, declined, failed...
  int exitStatus = 0;
  double seconds = 0;
};
Json readerLineJson(Json fields, const std::string& command, const ReaderEnd& end);

// The last line of --watch and --all: how many readers, how each ended.
struct Tally {
  int readers = 0;
  int done = 0;
  int declined = 0;
  int failed = 0;
};
Json tallyJson(const std::string& command, const Tally& tally, int exitStatus);

// A usage error: the command as typed (empty when none was), exit status 64
// and the message.
Json usageErrorJson(const std::string& command, const std::string& error);

// One object as one compact line, without its line break: non-ASCII text as
// it is, control characters escaped.
std::string jsonLine(const Json& object);

}  // namespace mv4700::cli
