/*
 * Keeps what the core prints. printOpen gathers pieces into openLine and moves x a fixed width per
 * character. printLine closes the line into lines, coloredLines and transcript, and moves y down
 * one line. clear empties the view and marks the transcript.
 */
#include "tests/support/recording_status_box.h"

namespace mv4700::testing {

void RecordingStatusBox::clear() {
  lines.clear();
  openLine.clear();
  coloredLines.clear();
  x_ = y_ = 0;
  ++clears;
  transcript << QStringLiteral("<clear>");
}

void RecordingStatusBox::printLine(const std::string& utf8Text) {
  const QString text = QString::fromStdString(utf8Text);
  const QString line = openLine + text;
  lines << line;
  coloredLines << qMakePair(line, color);
  transcript << line;
  openLine.clear();
  x_ = 0;
  y_ += kLineHeightTwips;
}

void RecordingStatusBox::printOpen(const std::string& utf8Text) {
  const QString text = QString::fromStdString(utf8Text);
  openLine += text;
  // Counts the QString's UTF-16 units, so "ab" moves x by 240 twips.
  x_ += kCharWidthTwips * static_cast<int>(text.size());
}

void RecordingStatusBox::setTextColor(Rgb c) { color = c; }

QStringList RecordingStatusBox::shown() const {
  QStringList all = lines;
  if (!openLine.isEmpty()) all << openLine;
  return all;
}

}  // namespace mv4700::testing
