// The command line's own parts: arguments, help, progress bar, ID lines,
// numbers, numbered files and JSON lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/id_lines.h"
#include "cli/json_lines.h"
#include "cli/option_words.h"
#include "cli/progress_bar.h"
#include "cli/run_context.h"
#include "cli/stream_status_box.h"
#include "cli/text_format.h"

namespace mv4700::cli {
namespace {

using Words = std::vector<std::string>;

std::string joined(const Words& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// Puts the program name in front, as argv[0] of a real command line, so `parseArguments` sees the
// words where a shell would put them; the copy taken by value leaves the caller's list unchanged.
ParsedArguments parsed(Words arguments) {
  arguments.insert(arguments.begin(), "mv4700");
  return parseArguments(arguments);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Counts overlapping matches too, because each search restarts one character after the last hit:
// "aaa" holds "aa" twice.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Splits on '\n' only; a final newline adds no empty last line, so the help's closing newline
// leaves no blank row in the result.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Each list mixes words the parser must refuse: no command, an unknown one, a missing or extra
// file, transports or speeds given together, --watch with list or read, a zero count, --verify on
// version and --rescue with --all or --watch.
TEST(CliArguments, UsageErrorsAreCaught) {
  const Words wrong[] = {
      {},
      {"frob"},
      {"write"},
      {"write", "a.mvs", "b.mvs"},
      {"version", "extra"},
      {"--usb", "/dev/hidraw0", "--serial", "/dev/ttyS0", "version"},
      {"--usb", "/dev/hidraw0", "--baud", "9600", "version"},
      {"--serial", "/dev/ttyS0", "--baud", "4800", "version"},
      {"--watch", "list"},
      {"--watch", "read"},
      {"test", "--count", "0"},
      {"version", "--verify"},
      {"--all", "flash", "--rescue", "fw.bin"},
      {"--watch", "flash", "--rescue", "fw.bin"},
  };
  // A refusal must leave no invocation and a non-empty message; the joined words label whichever
  // case fails.
  for (const Words& args : wrong) {
    const ParsedArguments p = parsed(args);
    EXPECT_FALSE(p.invocation) << joined(args);
    EXPECT_FALSE(p.error.empty()) << joined(args);
  }
}

// A usage error under --json is an object too: the parse keeps the command
// word and whether --json stood among the options (not as another's value).
TEST(CliArguments, AUsageErrorKnowsItsCommandAndWhetherJsonWasAsked) {
  // In the third case --json is -o's value, so json stays false; in the fourth, 4800 is --baud's
  // value, so version is still found; --json alone yields an empty command.
  struct Case {
    Words arguments;
    std::string command;
    bool json;
  } cases[] = {
      {{"--json", "frob"}, "frob", true},
      {{"version", "--baud", "4800", "--json"}, "version", true},
      {{"read", "-o", "--json", "extra"}, "read", false},
      {{"--baud", "4800", "version"}, "version", false},
      {{"--json"}, "", true},
  };
  for (const Case& c : cases) {
    const ParsedArguments p = parsed(c.arguments);
    EXPECT_FALSE(p.invocation) << joined(c.arguments);
    EXPECT_EQ(p.command, c.command) << joined(c.arguments);
    EXPECT_EQ(p.json, c.json) << joined(c.arguments);
  }
}

TEST(CliArguments, OptionsMayStandBeforeOrAfterTheCommand) {
  // --json stands between the command and its file, and --watch comes last; every one must still
  // land in the invocation.
  const ParsedArguments p = parsed({"--serial", "/dev/ttyUSB0", "write", "--json", "s.mvs",
                                    "--verify", "--baud", "57600", "--watch"});
  ASSERT_TRUE(p.invocation) << p.error;
  EXPECT_EQ(p.invocation->command, "write");
  EXPECT_EQ(p.invocation->file, "s.mvs");
  EXPECT_EQ(p.invocation->serialPath, "/dev/ttyUSB0");
  EXPECT_EQ(p.invocation->baud, 57600);
  EXPECT_TRUE(p.invocation->verify && p.invocation->json && p.invocation->watch);

  // The flash help must show its synopsis and the number 64, the exit status a usage error carries
  // in the JSON test below.
  const ParsedArguments help = parsed({"flash", "--help"});
  EXPECT_TRUE(contains(help.help, "flash [--rescue] IMAGE.bin"));
  EXPECT_TRUE(contains(help.help, "64"));
}

// Short options may be compacted: the word after a value-taking letter that
// ends the group is its value, never the command.
TEST(CliArguments, CompactedShortOptionsFindTheSameCommandAsTheParser) {
  // y is a plain flag and o ends the group, so "out.mvs" is o's value and "read" is the command.
  const ParsedArguments split = parsed({"-yo", "out.mvs", "read"});
  ASSERT_TRUE(split.invocation) << split.error;
  EXPECT_EQ(split.invocation->command, "read");
  EXPECT_EQ(split.invocation->file, "out.mvs");
  EXPECT_TRUE(split.invocation->yes);
  // Here the value is glued into the same word after the letters, giving the same file.
  const ParsedArguments together = parsed({"-yoout.mvs", "read"});
  ASSERT_TRUE(together.invocation) << together.error;
  EXPECT_EQ(together.invocation->file, "out.mvs");
  // "read" is -o's value here, so the command is write, which has no -o.
  const ParsedArguments taken = parsed({"-yo", "read", "write"});
  // The parse fails, yet the command word it reports is "write".
  EXPECT_FALSE(taken.invocation);
  EXPECT_EQ(taken.command, "write");
}

std::string sourceFile(const char* name) {
  // Reads the whole file in binary from the build's source folder; a file that cannot be opened
  // gives an empty string, which the test asserts against.
  std::ifstream file(std::string(MV4700_SOURCE_DIR "/cli/") + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// `form` with each "%1" replaced by `name`.
std::string filled(const std::string& form, const std::string& name) {
  // The search resumes at the start of the inserted name: filled("--%1", "json") gives "--json".
  std::string text = form;
  for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at))
    text.replace(at, 2, name);
  return text;
}

// The manual and every completion name each command and option of the table,
// each in its own notation.
TEST(CliCommandTable, ManualAndCompletionsNameEveryCommandAndOption) {
  // `command` holds several forms split by '|', any one of which may name a command; the manual
  // may set it as a ".B" line, inline bold, or ".BI" with arguments.
  struct Document {
    const char* file;
    const char* longForm;   // %1: the long name
    const char* shortForm;  // %1: the one letter
    const char* command;    // %1: the command's name
  } documents[] = {
      {"mv4700.1", "--%1", "-%1", "\n.B %1\n|\\fB%1\\fR|\n.BI %1 "},
      {"mv4700.bash-completion", "--%1", "-%1", "%1"},
      {"mv4700.zsh-completion", "--%1", "-%1", "'%1:"},
      {"mv4700.fish", "-l %1", "-s %1", "-a %1 "},
  };
  for (const Document& d : documents) {
    std::string text = sourceFile(d.file);
    ASSERT_FALSE(text.empty()) << d.file;
    // The manual escapes hyphens as "\-"; turning them back lets the plain "--%1" forms match
    // there as in the completions.
    for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
      text.replace(at, 2, "-");
    // An empty short name (first character NUL) means the option has no letter, so only its long
    // form is sought.
    const auto names = [&](const OptionRow& o) {
      EXPECT_TRUE(contains(text, filled(d.longForm, o.longName))) << d.file << ": --" << o.longName;
      if (*o.shortName) {
        EXPECT_TRUE(contains(text, filled(d.shortForm, o.shortName)))
            << d.file << ": -" << o.shortName;
      }
    };
    for (const OptionRow& o : globalOptions()) names(o);
    for (const CommandRow& c : commands()) {
      bool found = false;
      std::istringstream forms(d.command);
      for (std::string form; std::getline(forms, form, '|');)
        found = found || contains(text, filled(form, c.name));
      EXPECT_TRUE(found) << d.file << ": " << c.name;
      for (const OptionRow& o : c.options) names(o);
    }
  }
}

TEST(CliCommandTable, EveryCommandHasItsHelpAndUnknownOnesAreUsageErrors) {
  // Each command's own help must contain its synopsis and every one of its options' long names.
  for (const CommandRow& c : commands()) {
    const ParsedArguments p = parsed({c.name, "--help"});
    EXPECT_TRUE(contains(p.help, c.synopsis)) << c.name;
    for (const OptionRow& o : c.options)
      EXPECT_TRUE(contains(p.help, std::string("--") + o.longName)) << c.name;
  }
  // read's help tells what -o does in one place, without contradiction.
  const std::string read = parsed({"read", "--help"}).help;
  // Exactly one mention of "instead of printing" and no "Also save" keeps -o described once.
  EXPECT_EQ(occurrences(read, "instead of printing"), 1u) << read;
  EXPECT_FALSE(contains(read, "Also save"));
  const ParsedArguments unknown = parsed({"tset"});
  EXPECT_FALSE(unknown.invocation);
  // A misspelled command gives this exact message and no invocation.
  EXPECT_EQ(unknown.error, "unknown command 'tset'");
  EXPECT_TRUE(parsed({"--version"}).version);
  // The short -y before the command sets yes just as --yes does.
  const ParsedArguments yes = parsed({"-y", "reset"});
  ASSERT_TRUE(yes.invocation);
  EXPECT_TRUE(yes.invocation->yes);
}

// The tool's help lists every command of the table on one line: its synopsis,
// at least two blanks, its summary; the summaries start in one column.
TEST(CliCommandTable, TheHelpsCommandColumnsFitTheLongestSynopsis) {
  // For each command, a help line qualifies only if it starts with two blanks, the synopsis and
  // two blanks, ends with the summary and holds nothing but blanks between; the size check stops
  // start and summary from overlapping.
  const std::vector<std::string> help = lines(parsed({"--help"}).help);
  std::set<std::size_t> summaryColumns;
  for (const CommandRow& c : commands()) {
    const std::string start = std::string("  ") + c.synopsis + "  ";
    const std::string summary = c.summary;
    std::vector<std::string> rows;
    std::copy_if(help.begin(), help.end(), std::back_inserter(rows), [&](const std::string& l) {
      if (!l.starts_with(start) || !l.ends_with(summary) ||
          l.size() < start.size() + summary.size())
        return false;
      const std::string gap = l.substr(start.size(), l.size() - start.size() - summary.size());
      return gap.find_first_not_of(' ') == std::string::npos;
    });
    ASSERT_EQ(rows.size(), 1u) << c.name;
    // The summary column is the row's length less the summary's; one value for all commands proves
    // they line up.
    summaryColumns.insert(rows[0].size() - summary.size());
  }
  EXPECT_EQ(summaryColumns.size(), 1u);
}

TEST(CliProgressBar, ShowsShareBytesRateAndTimeLeftAsWidthAllows) {
  // Bar cells shrink with the width: 25% of 17 cells gives 4 '#', of 13 gives 3, of the default 24
  // gives 6. At width 20 the byte count is dropped.
  EXPECT_EQ(progressBarText(500, 2000, 1.0, 40), "[####-------------]  25%  500/2000 bytes");
  EXPECT_EQ(progressBarText(500, 2000, 1.0, 20), "[###----------]  25%");
  // 500 bytes in 1.0 s is 500 B/s, shown as 0.5 kB/s; the remaining 1500 bytes at that rate give
  // "0:03 left".
  EXPECT_EQ(progressBarText(500, 2000, 1.0),
            "[######------------------]  25%  500/2000 bytes  0.5 kB/s  0:03 left");
  EXPECT_EQ(progressBarText(2000, 2000, 4.0),
            "[########################] 100%  2000/2000 bytes  0.5 kB/s  0:00 left");
  // With no time elapsed there is no rate, so rate and time left are left out.
  EXPECT_EQ(progressBarText(0, 2000, 0.0), "[------------------------]   0%  0/2000 bytes");
}

TEST(CliIdLines, IdsEndAtTheDelimiterOrAfterAPause) {
  // An ID is cut at "\r\n" or a tab; a lone "\r\n" later yields nothing, so no empty ID is made.
  IdLines lines;
  EXPECT_EQ(lines.feed("ID12", 1.0), Words());
  EXPECT_EQ(lines.feed("34\r\nID56\t", 1.1), Words({"ID1234", "ID56"}));
  EXPECT_EQ(lines.feed("\r\n", 1.2), Words());
  EXPECT_EQ(lines.feed("NODELIM", 2.0), Words());
  // Text with no delimiter is held until a pause of kPauseSeconds has passed since its arrival; it
  // is handed out once, and later calls give "".
  EXPECT_EQ(lines.takeAfterPause(2.1), "");
  EXPECT_EQ(lines.takeAfterPause(2.0 + 2 * IdLines::kPauseSeconds), "NODELIM");
  EXPECT_EQ(lines.takeAfterPause(9.0), "");
}

std::string written(std::FILE* file) {
  // Flushing and rewinding let the test read back from the start what the box wrote; at most 1023
  // bytes are read.
  std::fflush(file);
  std::rewind(file);
  char buffer[1024] = {};
  const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
  return std::string(buffer, n);
}

// In the expected text, a note closes the open line, prints itself, then repeats "Waiting ..." so
// the dot goes on after it. Once the bar shows, a redraw starts with '\r' and the open text and
// ends with "\x1b[K"; the later dot is swallowed. printLine then ends the bar's line, and finish
// closes "left open".
TEST(CliStatusBox, DotsGiveWayToTheBarAndNotesKeepTheOpenLine) {
  std::FILE* file = std::tmpfile();
  StreamStatusBox box(file);
  box.printOpen("Waiting ...");
  box.note("a note");
  box.printOpen(".");
  box.printLine(" Ready!");
  box.printOpen("Total 9 Bytes. Writing:");
  box.printOpen(".");
  box.showProgress(0, 9, 0, 200, false);
  box.printOpen(".");
  box.printLine("Receive device ACK timeout, Flash abort!");
  box.printOpen("left open");
  box.finish();
  EXPECT_EQ(written(file),
            "Waiting ...\na note\nWaiting .... Ready!\n"
            "Total 9 Bytes. Writing:.\rTotal 9 Bytes. Writing:. [------------------------]   0%  "
            "0/9 bytes\x1b[K\n"
            "Receive device ACK timeout, Flash abort!\nleft open\n");
  std::fclose(file);
}

// Every redraw stays within the terminal's width less one column, so that
// it never wraps into a new row; a dumb terminal gets blanks, no sequences.
TEST(CliStatusBox, TheProgressLineFitsTheTerminal) {
  // Every width is tried with and without a dumb terminal. The test expects escape sequences only
  // when the terminal is not dumb.
  for (const int columns : {20, 40, 80, 132}) {
    for (const bool dumb : {false, true}) {
      std::FILE* file = std::tmpfile();
      StreamStatusBox box(file);
      box.printOpen("Programming 4700-01 firmware, total 123456 Bytes. Writing:");
      box.showProgress(1, 123456, 0.5, columns, dumb);
      box.showProgress(123456, 123456, 60.0, columns, dumb);
      box.printLine();
      const std::string text = written(file);
      std::vector<std::string> draws;
      std::istringstream pieces(text);
      for (std::string piece; std::getline(pieces, piece, '\r');) draws.push_back(piece);
      // The first piece is the text before any '\r', not a redraw, so it is dropped, leaving the
      // two progress draws.
      draws.erase(draws.begin());
      ASSERT_EQ(draws.size(), 2u) << text;
      for (std::string draw : draws) {
        EXPECT_EQ(contains(draw, "\x1b"), !dumb) << draw;
        // Only the visible part counts: the draw is cut at an escape or newline, and on a dumb
        // terminal the trailing blanks that overwrite old text are trimmed too.
        draw = draw.substr(0, draw.find_first_of("\x1b\n"));
        if (dumb) draw = draw.substr(0, draw.find_last_not_of(' ') + 1);
        EXPECT_LT(draw.size(), static_cast<std::size_t>(columns)) << columns << ": " << draw;
        // Even at 20 columns the share in percent must still be shown.
        EXPECT_TRUE(contains(draw, "%")) << draw;
      }
      std::fclose(file);
    }
  }
}

// The words are read by the rules scripts have always relied on, each fault
// named in the words it has always been named in.
TEST(CliOptionWords, OptionsValuesAndFaults) {
  // The parser sees the global options plus read's, the same set a read command line allows.
  std::vector<const OptionRow*> options;
  for (const OptionRow& o : globalOptions()) options.push_back(&o);
  for (const OptionRow& o : findCommand("read")->options) options.push_back(&o);
  struct Case {
    Words words;
    std::string error;
    Words positional;
    std::string usb;     // --usb's value
    std::string output;  // -o's value
  } cases[] = {
      {{"read", "--usb", "--json"}, "", {"read"}, "--json", ""},
      {{"--usb=/a", "--usb", "/b", "x"}, "", {"x"}, "/b", ""},
      {{"-yoout", "-", "--", "-o", "--usb"}, "", {"-", "-o", "--usb"}, "", "out"},
      {{"-o=f", "--y"}, "", {}, "", "f"},
      {{"-yo"}, "Missing value after '-yo'.", {}, "", ""},
      {{"--bogus", "-xy"}, "Unknown options: bogus, x.", {}, "", ""},
      {{"-\xc3\xa9"}, "Unknown option '\xc3\xa9'.", {}, "", ""},
      {{"--=v"}, "Unknown option ''.", {}, "", ""},
      {{"--json=1", "--bogus"}, "Unexpected value after '--json'.", {}, "", ""},
      {{"-y=1"}, "Unexpected value after '-y'.", {}, "", ""},
  };
  for (const Case& c : cases) {
    const OptionWords words(c.words, options);
    EXPECT_EQ(words.error(), c.error) << joined(c.words);
    // When the words are refused, their positional words and values are not checked.
    if (!c.error.empty()) continue;
    EXPECT_EQ(words.positional(), c.positional) << joined(c.words);
    EXPECT_EQ(words.value("usb"), c.usb) << joined(c.words);
    EXPECT_EQ(words.value("output"), c.output) << joined(c.words);
  }
  // "--y" sets yes and -h sets help, while json stays unset.
  const OptionWords yes(Words{"--y", "-h"}, options);
  EXPECT_TRUE(yes.isSet("yes") && yes.isSet("help") && !yes.isSet("json"));
}

// The tool's help keeps each option's line within 79 columns, the
// descriptions in one column after the widest names.
TEST(CliCommandTable, OptionLinesFitTheHelpsWidth) {
  // Both the tool's help and read's are checked from the "Options:" line to the first empty line.
  for (const std::string& help : {parsed({"--help"}).help, parsed({"read", "--help"}).help}) {
    const std::vector<std::string> all = lines(help);
    const auto options = std::find(all.begin(), all.end(), "Options:");
    ASSERT_NE(options, all.end());
    std::set<std::size_t> columns;
    for (auto l = options + 1; l != all.end() && !l->empty(); ++l) {
      EXPECT_LE(l->size(), 79u) << *l;
      // The search for a double blank starts at 2 to skip the indent; the next non-blank is where
      // the description begins.
      columns.insert(l->find_first_not_of(' ', l->find("  ", 2)));
    }
    EXPECT_EQ(columns.size(), 1u) << help;
  }
}

TEST(CliNumbers, FixedDecimalsRoundHalvesAwayFromZeroOnTheExactValue) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{0.25, 1, "0.3"},   {2.25, 1, "2.3"},  {0.15, 1, "0.1"}, {0.35, 1, "0.3"},
               {12.04, 1, "12.0"}, {9.96, 1, "10.0"}, {0, 1, "0.0"},    {1234.5, 0, "1235"},
               {0.125, 2, "0.13"}, {1.005, 2, "1.00"}};
  for (const auto& c : cases) EXPECT_EQ(fixedDecimals(c.value, c.decimals), c.text) << c.value;
}

// read -o under --watch and --all: each reader's file is numbered after the
// highest number already in the folder, never over one.
TEST(CliNumberedFiles, NumbersGoOnAfterTheHighestFileOfTheSameName) {
  // Number 0 leaves the path unchanged. Otherwise the number is padded to three digits and goes
  // before the last extension. A dot in a folder name is ignored, and a trailing dot is not taken
  // as an extension.
  EXPECT_EQ(numberedPath("out/bench.mvs", 0), "out/bench.mvs");
  EXPECT_EQ(numberedPath("out/bench.mvs", 7), "out/bench-007.mvs");
  EXPECT_EQ(numberedPath("a.b/bench", 1234), "a.b/bench-1234");
  EXPECT_EQ(numberedPath("bench.", 2), "bench.-002");

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("mv4700-numbered-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "bench-900.mvs");  // a folder does not count
  // Only bench-002 and bench-010 count toward bench, giving 10. A two-digit, hex-like, .bak or
  // hidden name does not count, nor does the bench-900 folder.
  for (const char* name : {"bench-002.mvs", "bench-010.mvs", "bench-99.mvs", "bench-0x1.mvs",
                           "other-500.mvs", "bench-300.mvs.bak", ".bench-700.mvs"})
    std::ofstream(dir / name) << "x";
  EXPECT_EQ(highestNumberedFile((dir / "bench.mvs").string()), 10);
  EXPECT_EQ(highestNumberedFile((dir / "other.mvs").string()), 500);
  // A name with no numbered files, or a folder that does not exist, gives 0.
  EXPECT_EQ(highestNumberedFile((dir / "none.mvs").string()), 0);
  EXPECT_EQ(highestNumberedFile((dir / "missing" / "bench.mvs").string()), 0);
  std::filesystem::remove_all(dir);
}

// Every JSON line is one compact object, keys in sorted order, whole numbers
// without a point, text as UTF-8 with only control characters escaped.
TEST(CliJsonLines, OneCompactSortedLine) {
  EXPECT_EQ(jsonLine(usageErrorJson("t\x01\xc3\xa9\"\\/\x7f", "e")),
            "{\"command\":\"t\\u0001\xc3\xa9\\\"\\\\/\x7f\",\"error\":\"e\",\"exitStatus\":64}");
  ReaderEnd end;
  end.reader = 2;
  end.result = "done";
  // 3.04 s comes out as "3", a whole number with no point; 3.25 becomes "3.3", so seconds show one
  // decimal rounded half up.
  end.seconds = 3.04;
  EXPECT_EQ(jsonLine(readerLineJson(Json::object(), "version", end)),
            "{\"command\":\"version\",\"exitStatus\":0,\"reader\":2,\"result\":\"done\","
            "\"seconds\":3}");
  end.seconds = 3.25;
  // The first argument's own keys, here "ids", are merged in among the reader's keys in sorted
  // order.
  EXPECT_EQ(jsonLine(readerLineJson(Json{{"ids", Json::array()}}, "test", end)),
            "{\"command\":\"test\",\"exitStatus\":0,\"ids\":[],\"reader\":2,\"result\":\"done\","
            "\"seconds\":3.3}");
}

}  // namespace
}  // namespace mv4700::cli
