/*
 * Builds the help for the whole tool and for one command. Each is assembled from fixed text (the
 * introduction, a platform note, the exit statuses and signals), from the command table's synopses
 * and summaries, and from an options section laid out by optionsHelp and optionLines. optionsHelp
 * sizes one name column from the widest option name. optionLines fits each description into what
 * remains of the 79 columns, and option names too long for the column carry on over extra lines.
 * Option widths are counted in Unicode characters, while the command list's widths are counted in
 * bytes.
 */
#include "cli/help_text.h"

#include <algorithm>
#include <cstring>

#include "cli/text_format.h"
#include "seams/text.h"

namespace mv4700::cli {

namespace {

constexpr char kToolIntroduction[] =
    "Usage: mv4700 [--usb HIDRAW-PATH | --serial PORT-PATH | --all] [--baud N] [--yes]\n"
    "              [--json] [--watch] COMMAND [ARGS]\n"
    "\n"
    "Configures Mirevantis 4700 and 4700-01 iButton readers without a window.\n"
    "Without --usb or --serial the reader is searched on USB first, then on COM1\n"
    "to COM16 at 9600, 19200, 57600 and 115200 baud (MV4700_COM_PORTS sets the\n"
    "slots). Status lines go to standard error, results to standard output.\n"
    "\n"
    "--all runs the command on every reader found at once, USB and serial alike,\n"
    "each on its own line. The question is asked once for all. Each line is\n"
    "prefixed with the reader's name (\"RS232 COM2 /dev/ttyUSB1\",\n"
    "\"USB /dev/hidraw3\"); each reader ends with a summary line, then a tally.\n"
    "With --json: one object a line per reader, then the tally. The exit status is\n"
    "0 when every reader is done, else the highest status any reader gave.\n"
    "--watch --all serves each reader as it answers, while others still run.\n"
    "\n";

// What differs where the program runs.
#ifdef _WIN32
constexpr char kPlatformNote[] =
    "On Windows COMn is the port of that name (--serial COM3) and --usb takes the\n"
    "device path that list shows. There is no udev: access follows Windows' own\n"
    "rules, and a port another program holds open cannot be opened until it\n"
    "lets go. Ctrl+Break acts as Ctrl+C.\n"
    "\n";
#else
// Empty on other platforms, so toolHelp can append it without a condition.
constexpr char kPlatformNote[] = "";
#endif

// Appended last to both the tool's help and each command's help.
constexpr char kExitStatuses[] =
    "Exit status:\n"
    "  0    done; also a question answered no, and test ended by Ctrl+C\n"
    "  1    no reader found, or the device named by --usb or --serial is not there\n"
    "       or cannot be opened\n"
    "  2    the reader failed or answered wrongly, verify found a difference, or\n"
    "       test lost its input or serial line before --count IDs\n"
    "  3    a file or standard output could not be read or written, or was refused\n"
    "  64   usage error, also a question that cannot be asked (standard input or\n"
    "       standard error is not a terminal and --yes is missing); nothing is sent\n"
    "  130  Ctrl+C answered a question (nothing is sent) or stopped a transfer\n"
    "  129, 143  SIGHUP, SIGTERM ended the command, after its closing steps\n"
    "  141  standard output or error was a closed pipe\n"
    "  With --all: 0 when every reader is done, else the highest status of any\n"
    "  reader; 1 when no reader answered.\n"
    "\n"
    "Signals:\n"
    "  Ctrl+C (SIGINT) at a question answers it with nothing sent. Before a\n"
    "  firmware erase it stops at once; from the erase on the first press only\n"
    "  warns and a press after the warning stops the transfer. It ends test and\n"
    "  --watch (with the tally). Under --all it acts on every running transfer at\n"
    "  once. SIGTERM and SIGHUP act as two presses. Each\n"
    "  ends after the closing steps and leaves the terminal as it found it.\n";

// The help's lines are 79 columns wide at most.
constexpr std::size_t kHelpWidth = 79;
// A column of option names is never wider than this.
constexpr std::size_t kWidestNames = 50;

// "-y, --yes" or "--usb <HIDRAW-PATH>": an option as its help line names it.
std::string optionNames(const OptionRow& option) {
  // An empty short name gives no letter prefix: short "y" and long "yes" with no value name give
  // "-y, --yes".
  std::string names;
  if (*option.shortName) names = std::string("-") + option.shortName + ", ";
  names += std::string("--") + option.longName;
  if (option.valueName) names += std::string(" <") + option.valueName + '>';
  return names;
}

// An option's lines: its names in a column of `nameWidth`, the description
// beside them, broken at blanks (and at its own line breaks) so that each line
// stays within the help's width; a word too long for a line is cut. After a
// break the first character of the next line is not counted.
std::string optionLines(const std::string& names, std::size_t nameWidth,
                        std::u32string_view description) {
  // Names are cut by character, not by byte, so a column break never splits a UTF-8 sequence. Each
  // call to nextNames hands out the next nameWidth characters, and an empty string once all of
  // them are used.
  const std::u32string nameChars = characters(names);
  std::size_t nameIndex = 0;
  const auto nextNames = [&] {
    const std::u32string_view part =
        std::u32string_view(nameChars).substr(std::min(nameIndex, nameChars.size()), nameWidth);
    nameIndex += part.size();
    return utf8(part);
  };
  // Room left for the description after the two-blank indent, the name column and one blank: with
  // nameWidth 21 that is 79 - 24 = 55 characters.
  const std::size_t room = kHelpWidth - (2 + nameWidth + 1);
  std::string text;
  std::size_t lineStart = 0;
  std::size_t lastBlank = std::u32string_view::npos;
  std::size_t counted = 0;
  // counted is the length of the current line so far, and lastBlank is the latest blank in it that
  // the line can be broken at.
  for (std::size_t i = 0; i < description.size(); ++i) {
    ++counted;
    const char32_t c = description[i];
    if (isWhiteSpace(c)) lastBlank = i;
    std::size_t breakAt = std::u32string_view::npos;
    std::size_t nextStart = 0;
    // Past the room with a blank seen: the line ends before that blank, and the blank is dropped.
    if (counted > room && lastBlank != std::u32string_view::npos) {
      breakAt = lastBlank;
      nextStart = lastBlank + 1;
    } else if ((counted > room - 1 && lastBlank == std::u32string_view::npos) ||
               i + 1 == description.size()) {
      // Either the line holds room characters with no blank to break at, so the word is cut after
      // i, or the description's last character is reached; both keep everything up to and
      // including i.
      breakAt = i + 1;
      nextStart = breakAt;
    } else if (c == U'\n') {
      // A line break in the description ends the line there and is not printed.
      breakAt = i;
      nextStart = i + 1;
    }
    if (breakAt == std::u32string_view::npos) continue;
    text += "  " + leftAligned(nextNames(), nameWidth) + ' ' +
            utf8(description.substr(lineStart, breakAt - lineStart)) + '\n';
    counted = 0;
    lastBlank = std::u32string_view::npos;
    lineStart = nextStart;
    // One blank at the new line's start is skipped, such as indentation after a '\n', so that no
    // line opens with it.
    if (lineStart < description.size() && isWhiteSpace(description[lineStart])) ++lineStart;
    // The loop's ++i moves past lineStart, so that character is neither checked for a blank or
    // '\n' nor counted.
    i = lineStart;
  }
  while (nameIndex < nameChars.size()) text += "  " + nextNames() + '\n';
  return text;
}

// "Options:" and a line or more for each option, the descriptions in one
// column after the widest names.
std::string optionsHelp(std::span<const OptionRow* const> options) {
  std::size_t widest = 0;
  for (const OptionRow* o : options) widest = std::max(widest, characterCount(optionNames(*o)));
  // One column wider than the widest names, capped at 50 so that a long name cannot squeeze the
  // descriptions: a widest name of 20 gives 21.
  const std::size_t nameWidth = std::min(kWidestNames, widest + 1);
  std::string text = "Options:\n";
  for (const OptionRow* o : options)
    text += optionLines(optionNames(*o), nameWidth, characters(o->description));
  return text;
}

}  // namespace

std::string toolHelp(std::span<const OptionRow* const> options) {
  std::string text = std::string(kToolIntroduction) + kPlatformNote + "Commands:\n";
  // The summaries line up two blanks after the longest synopsis.
  std::size_t width = 0;
  // Widths here come from strlen, so they count bytes rather than characters.
  for (const CommandRow& c : commands()) width = std::max(width, std::strlen(c.synopsis));
  for (const CommandRow& c : commands())
    text += "  " + leftAligned(c.synopsis, width) + "  " + c.summary + '\n';
  text += '\n';
  text += optionsHelp(options);
  text += "\n'mv4700 COMMAND --help' describes one command.\n\n";
  text += kExitStatuses;
  return text;
}

std::string commandHelp(const CommandRow& command, std::span<const OptionRow* const> options) {
  std::string text = std::string("Usage: mv4700 [options] ") + command.synopsis + "\n\n" +
                     command.details + "\n\n";
  text += optionsHelp(options);
  text += '\n';
  text += kExitStatuses;
  return text;
}

}  // namespace mv4700::cli
