// Feeds arbitrary argument vectors to the command line's parser: the input's
// bytes split at each 0 byte, one argument a piece, after the program name.
// Whatever comes, the parser answers with exactly one of a command to run,
// the help, the versions or a usage error, the same each time it is asked,
// and a command it accepts keeps the rules its help states.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/command_table.h"
#include "fuzz/fuzz_checks.h"

using namespace mv4700;
using namespace mv4700::cli;

namespace {

// As the program reads its own: each piece made UTF-8 text.
std::vector<std::string> argumentVector(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> pieces{"mv4700"};
  if (size > 0) pieces.emplace_back();
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      pieces.emplace_back();
    else
      pieces.back() += static_cast<char>(data[i]);
  }
  std::vector<const char*> argv;
  for (const std::string& p : pieces) argv.push_back(p.c_str());
  return argumentTexts(static_cast<int>(argv.size()), argv.data());
}

bool sameAnswer(const ParsedArguments& a, const ParsedArguments& b) {
  if (a.help != b.help || a.version != b.version || a.error != b.error) return false;
  if (a.invocation.has_value() != b.invocation.has_value()) return false;
  if (!a.invocation) return true;
  const Invocation& x = *a.invocation;
  const Invocation& y = *b.invocation;
  return x.command == y.command && x.usbPath == y.usbPath && x.serialPath == y.serialPath &&
         x.baud == y.baud && x.yes == y.yes && x.json == y.json && x.watch == y.watch &&
         x.all == y.all && x.file == y.file && x.verify == y.verify && x.rescue == y.rescue &&
         x.count == y.count && x.runner == y.runner;
}

// The rules of an accepted command line, as the help states them.
void requireSound(const Invocation& inv, const std::vector<std::string>& arguments) {
  const CommandRow* entry = findCommand(inv.command);
  fuzzing::require(entry != nullptr && inv.runner == entry->runner);
  fuzzing::require(std::find(arguments.begin(), arguments.end(), inv.command) != arguments.end());
  fuzzing::require(inv.usbPath.empty() || inv.serialPath.empty());
  fuzzing::require(!inv.all || (inv.usbPath.empty() && inv.serialPath.empty()));
  if (inv.baud) {
    fuzzing::require(inv.usbPath.empty());
    fuzzing::require(*inv.baud == 9600 || *inv.baud == 19200 || *inv.baud == 57600 ||
                     *inv.baud == 115200);
  }
  fuzzing::require(!inv.watch || (inv.command != "list" && inv.command != "test"));
  fuzzing::require(!inv.rescue || (inv.command == "flash" && !inv.watch && !inv.all));
  fuzzing::require(!inv.count || (inv.command == "test" && *inv.count > 0));
  fuzzing::require(inv.verify || inv.command == "write");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = argumentVector(data, size);
  const ParsedArguments parsed = parseArguments(arguments);

  const int answers = int(parsed.invocation.has_value()) + int(!parsed.help.empty()) +
                      int(parsed.version) + int(!parsed.error.empty());
  fuzzing::require(answers == 1);
  if (parsed.invocation) requireSound(*parsed.invocation, arguments);
  fuzzing::require(sameAnswer(parsed, parseArguments(arguments)));
  return 0;
}
