#include "cli/terminal_dialogs.h"

#include <cerrno>
#include <vector>

#include "cli/signals.h"
#include "cli/stream_status_box.h"
#include "cli/terminal_input.h"
#include "cli/text_format.h"
#include "seams/text.h"

namespace mv4700::cli {

namespace {

// How long one look at the keyboard sleeps; Ctrl+C wakes it at once.
constexpr int kAnswerPollMs = 250;

// A question as the terminal shows it: its own lines (trailing blanks and
// empty last lines left out), the title before the first, then the answer's
// prompt on a line of its own.
std::string questionLines(const std::string& title, const std::string& text) {
  std::vector<std::u32string> lines(1);
  for (const char32_t c : characters(text)) {
    if (c == U'\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  for (std::u32string& line : lines) {
    while (!line.empty() && isWhiteSpace(line.back())) line.pop_back();
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string shown;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) shown += '\n';
    if (k == 0 && !title.empty()) shown += title + ": ";
    shown += utf8(lines[k]);
  }
  if (lines.empty() && !title.empty()) shown = title + ": ";
  return shown + "\n[y/N] ";
}

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

Dialogs::Answer TerminalDialogs::show(Icon, Buttons buttons, const std::string& title,
                                      const std::string& text) {
  // A box's text on one line: its line breaks become blanks.
  const std::string shown = (title.empty() ? std::string() : title + ": ") + simplified(text);
  if (buttons == Buttons::Ok) {
    status_.note(shown);
    return Answer::Ok;
  }
  if (answeredForAll_) return Answer::Ok;
  if (assumeYes_) {
    status_.note(shown + " yes (--yes)");
    return Answer::Ok;
  }
  if (!io_.inIsTerminal || !io_.errIsTerminal) {
    couldNotAsk_ = true;
    status_.note("mv4700: cannot ask \"" + shown +
                 "\": " + (io_.inIsTerminal ? "standard error" : "standard input") +
                 " is not a terminal; add --yes. Nothing was sent.");
    return Answer::Cancel;
  }
  return ask(questionLines(title, text)) ? Answer::Ok : Answer::Cancel;
}

bool TerminalDialogs::ask(const std::string& question) {
  const InterruptCatcher catcher;
  const int presses = InterruptCatcher::count();
  std::fflush(io_.err);
  writeAll(io_.err, question);
  // Byte by byte, so that nothing past the answer is taken from the terminal.
  std::string answer;
  while (InterruptCatcher::count() == presses) {
    const InputWait wait = waitForInput(io_.in, kAnswerPollMs);
    if (wait == InputWait::Quiet) continue;
    char c = 0;
    const long n = wait == InputWait::Ended ? 0 : readInput(io_.in, &c, 1);
    if (n < 0) continue;
    if (n == 0 || c == '\n') break;
    answer += c;
  }
  if (InterruptCatcher::count() != presses) {
    interrupted_ = true;
    writeAll(io_.err, "\n");
    return false;
  }
  // Only the letters of "y" and "yes" count, in either case.
  const std::string reply = lowerAscii(trimmed(answer));
  return reply == "y" || reply == "yes";
}

}  // namespace mv4700::cli
