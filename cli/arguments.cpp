/*
 * Turns the command line's words into ParsedArguments: an Invocation to run, help or version text,
 * or a usage error. The command word is found first by skipping options and their values, so
 * OptionWords gets the global option rows plus that command's own. parse then checks the file
 * count and the rules between options, returning at the first usage error. parseArguments adds the
 * command word and whether --json was given to whatever parse returned, so a usage error can also
 * be reported as JSON.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <span>

#include "cli/command_table.h"
#include "cli/help_text.h"
#include "cli/option_words.h"
#include "seams/text.h"
#include "settings/code_tables.h"

namespace mv4700::cli {

namespace {

// Whether `word` is an option whose value is the next word. Short options
// may be compacted as the parser reads them (-yo FILE.mvs): the first letter
// that takes a value takes the rest of the word, or the next word when it is
// the last letter.
bool valueInNextWord(const std::string& word) {
  // A listed option that takes a value, long or short, such as --baud or -o.
  if (takesValue(word)) return true;
  if (!word.starts_with('-') || word.starts_with("--")) return false;
  const std::u32string letters = characters(word);
  // A dash and one letter was settled by takesValue above; only a compacted group such as -yo goes
  // on.
  if (letters.size() <= 2) return false;
  for (std::size_t pos = 1; pos < letters.size(); ++pos) {
    // Trace -yo: 'y' at pos 1 takes no value, 'o' at pos 2 does and is last, so true. With -oFILE,
    // 'o' is not last, so its value is inside the word: false.
    if (takesValue("-" + utf8(letters[pos]))) return pos + 1 == letters.size();
  }
  return false;
}

// The first word that is not an option or an option's value.
std::string commandWord(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (valueInNextWord(a)) {
      // Skips the option's value, so a file name after -o or a path after --usb is not taken for
      // the command word.
      ++i;
      continue;
    }
    if (!a.starts_with('-')) return a;
  }
  return {};
}

// Whether --json stands among the options, before any "--".
bool asksForJson(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // After "--" every word is positional, so a later --json is a file name, not the option.
    if (a == "--") return false;
    if (a == "--json") return true;
    if (valueInNextWord(a)) ++i;
  }
  return false;
}

ParsedArguments usage(std::string error) {
  ParsedArguments parsed;
  parsed.error = std::move(error);
  return parsed;
}

std::optional<int> positiveNumber(const std::string& text) {
  const std::optional<int> n = parseInt(text);
  // Zero and negatives give nullopt, as unparsable text does.
  if (!n || *n <= 0) return std::nullopt;
  return n;
}

bool isBaudEntry(const std::string& text) {
  const std::vector<std::string> rates = baudEntries();
  return std::find(rates.begin(), rates.end(), text) != rates.end();
}

ParsedArguments parse(const std::vector<std::string>& arguments) {
  std::vector<const OptionRow*> options;
  for (const OptionRow& o : globalOptions()) options.push_back(&o);
  const std::string word = commandWord(arguments);
  const CommandRow* entry = findCommand(word);
  if (entry) {
    for (const OptionRow& o : entry->options) options.push_back(&o);
  }
  const auto helpText = [&] {
    ParsedArguments parsed;
    // Help for the recognised command, else for the whole tool; options already holds the rows
    // that fit either case.
    parsed.help = entry ? commandHelp(*entry, options) : toolHelp(options);
    return parsed;
  };

  const std::span<const std::string> words(arguments);
  // Drops the program name in words[0]; an empty list stays empty, so subspan(1) never runs past
  // the end.
  const OptionWords parser(words.empty() ? words : words.subspan(1), options);
  if (!parser.error().empty()) {
    // --help beats a mistake elsewhere on the line.
    const auto asked = [&](const char* name) {
      // Searched among the raw words, as the parser reported an error; a --help anywhere on the
      // line counts.
      return std::find(arguments.begin(), arguments.end(), name) != arguments.end();
    };
    if (asked("--help") || asked("-h")) return helpText();
    return usage(parser.error());
  }
  if (parser.isSet("help")) return helpText();
  if (parser.isSet("version")) {
    ParsedArguments parsed;
    parsed.version = true;
    return parsed;
  }
  if (word.empty()) return usage("no command given");
  if (!entry) return usage("unknown command '" + word + "'");

  Invocation inv;
  inv.command = entry->name;
  inv.runner = entry->runner;
  const std::vector<std::string>& positional = parser.positional();
  // positional holds the command word at index 0, so one less is the file count: "write a.mvs"
  // gives 2 - 1 = 1. The cast comes first, so an empty list gives -1 rather than wrapping.
  if (static_cast<int>(positional.size()) - 1 != entry->files) {
    return usage(entry->files == 0
                     ? "'" + inv.command + "' takes no file"
                     : "'" + inv.command + "' takes one file: " + std::string(entry->synopsis));
  }
  if (entry->files == 1) inv.file = positional[1];

  const bool usb = parser.isSet("usb");
  const bool serial = parser.isSet("serial");
  inv.usbPath = parser.value("usb");
  inv.serialPath = parser.value("serial");
  if (usb && serial) return usage("--usb and --serial exclude each other");
  if ((usb && inv.usbPath.empty()) || (serial && inv.serialPath.empty()))
    return usage("--usb and --serial need a device path");
  if (parser.isSet("baud")) {
    if (usb) return usage("--baud is for serial ports");
    const std::string baud = parser.value("baud");
    if (!isBaudEntry(baud)) return usage("--baud must be 9600, 19200, 57600 or 115200");
    // isBaudEntry matched one of the listed rate texts, so parseInt reads a listed rate.
    inv.baud = parseInt(baud);
  }
  inv.yes = parser.isSet("yes");
  inv.json = parser.isSet("json");
  inv.watch = parser.isSet("watch");
  inv.all = parser.isSet("all");
  if (inv.all && (usb || serial))
    return usage("--all searches every reader; it excludes --usb and --serial");
  if (inv.watch && (inv.command == "list" || inv.command == "test"))
    return usage("--watch is for write, flash, reset, read -o and version");

  if (inv.command == "read") {
    const bool output = parser.isSet("output");
    // Read's file comes from -o rather than a positional word, as read takes no file.
    inv.file = parser.value("output");
    if (output && inv.file.empty()) return usage("-o needs a file name");
    if (inv.watch && inv.file.empty()) return usage("read --watch needs -o FILE.mvs");
  }
  if (inv.command == "write") {
    if (parser.isSet("verify") && parser.isSet("no-verify"))
      return usage("--verify and --no-verify exclude each other");
    // Verifying is the default; only --no-verify turns it off.
    inv.verify = !parser.isSet("no-verify");
  }
  if (inv.command == "flash") {
    inv.rescue = parser.isSet("rescue");
    // A loader is told from its neighbours only by coming up while awaited.
    if (inv.rescue && (inv.watch || inv.all)) return usage("--rescue serves one reader");
  }
  if (inv.command == "test" && parser.isSet("count")) {
    inv.count = positiveNumber(parser.value("count"));
    if (!inv.count) return usage("--count needs a number above 0");
  }

  ParsedArguments parsed;
  parsed.invocation = inv;
  return parsed;
}

}  // namespace

ParsedArguments parseArguments(const std::vector<std::string>& arguments) {
  ParsedArguments parsed = parse(arguments);
  // Filled on every result, a usage error included, so the caller can name the command in a JSON
  // error object.
  parsed.command = commandWord(arguments);
  parsed.json = asksForJson(arguments);
  return parsed;
}

}  // namespace mv4700::cli
