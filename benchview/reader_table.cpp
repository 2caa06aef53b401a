/*
 * Keeps rows_ and the QTableWidget's rows in step, one entry per reader. Lines and the held and
 * stale flags live in rows_, while the cells live in the widget. follow() merges each search
 * result into the rows. During a command the bench view writes state, lines and progress by row
 * number.
 */
#include "benchview/reader_table.h"
#include "bench/bench_state.h"
#include "widgets/qt_bridge.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QTableWidget>
#include <algorithm>
#include <set>

namespace mv4700 {

ReaderTable::ReaderTable(QTableWidget& table) : table_(table) {
  table_.setColumnCount(kColumns);
  table_.setHorizontalHeaderLabels({QStringLiteral("Link"), QStringLiteral("Port"),
                                    QStringLiteral("Model"), QStringLiteral("Version"),
                                    QStringLiteral("State"), QStringLiteral("Progress")});
  // Whole rows are selected, so chosenRows can use selectedRows.
  table_.setSelectionBehavior(QAbstractItemView::SelectRows);
  table_.setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_.setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A failure's line keeps its start and its end in view.
  table_.setWordWrap(false);
  table_.setTextElideMode(Qt::ElideMiddle);
  table_.verticalHeader()->hide();
  table_.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The State column takes the spare width; the others fit their contents.
  table_.horizontalHeader()->setSectionResizeMode(State, QHeaderView::Stretch);
}

void ReaderTable::follow(const std::vector<BenchReader>& found, const QStringList& versions) {
  std::set<std::string> present;
  for (const BenchReader& r : found) present.insert(r.name);
  // Walks backwards so that erasing a row leaves the rows still to visit at the same index.
  for (int row = count() - 1; row >= 0; --row) {
    // A row stays when its reader was found, or when it is held after a failure.
    if (present.count(reader(row).name) || rows_[static_cast<std::size_t>(row)].held) continue;
    rows_.erase(rows_.begin() + row);
    table_.removeRow(row);
  }
  for (std::size_t k = 0; k < found.size(); ++k) {
    const BenchReader& r = found[k];
    const auto known = std::find_if(rows_.begin(), rows_.end(),
                                    [&r](const Row& row) { return row.reader.name == r.name; });
    const QString version = versions.value(static_cast<qsizetype>(k));
    // For a new reader this is rows_.size() before the push, so the reader becomes the last row.
    int row = static_cast<int>(known - rows_.begin());
    if (known == rows_.end()) {
      rows_.push_back({r, {}, false, false});
      table_.insertRow(row);
      setText(row, Link, r.where.usb ? QStringLiteral("USB") : QStringLiteral("RS232"));
      setText(row, Port, qt(benchReaderPort(r.where)));
      setText(row, Model, qt(readerModelName(r.where)));
      setText(row, State, QStringLiteral("waiting"));
    }
    // An empty version means a reader already known, so its cell and stale flag stay as they are.
    if (version.isEmpty()) continue;
    setText(row, Version, version);
    rows_[static_cast<std::size_t>(row)].versionStale = false;
  }
}

QStringList ReaderTable::namesWithVersion() const {
  QStringList names;
  for (int row = 0; row < count(); ++row) {
    const QTableWidgetItem* item = table_.item(row, Version);
    // A stale version counts as unknown, so the next search reads it again.
    if (item && !item->text().isEmpty() && !rows_[static_cast<std::size_t>(row)].versionStale)
      names << QString::fromStdString(reader(row).name);
  }
  return names;
}

std::vector<int> ReaderTable::chosenRows() const {
  // The set drops repeats and sorts: selecting row 2 and then row 0 gives {0, 2}.
  std::set<int> selected;
  for (const QModelIndex& index : table_.selectionModel()->selectedRows())
    selected.insert(index.row());
  if (!selected.empty()) return {selected.begin(), selected.end()};
  // An empty table gives an empty list.
  std::vector<int> all(static_cast<std::size_t>(count()));
  for (int row = 0; row < count(); ++row) all[static_cast<std::size_t>(row)] = row;
  return all;
}

void ReaderTable::setState(int row, const QString& state) {
  setText(row, State, state);
  // The tooltip holds the full text, which the cell elides in the middle.
  table_.item(row, State)->setToolTip(state);
}

void ReaderTable::releaseAll() {
  for (Row& row : rows_) row.held = false;
}

void ReaderTable::startLines(int row) {
  rows_[static_cast<std::size_t>(row)].lines.clear();
}

void ReaderTable::addLine(int row, const QString& line) {
  rows_[static_cast<std::size_t>(row)].lines << line;
}

std::string ReaderTable::lastLine(int row) const {
  std::vector<std::string> all;
  for (const QString& line : lines(row)) all.push_back(line.toStdString());
  return lastStatusLine(all);
}

void ReaderTable::showProgress(int row, std::int64_t done, std::int64_t total) {
  auto* bar = qobject_cast<QProgressBar*>(table_.cellWidget(row, Progress));
  // The bar is made once per row and reused until clearProgress removes it.
  if (!bar) {
    bar = new QProgressBar;
    table_.setCellWidget(row, Progress, bar);
  }
  // Byte counts fit an int: an image is at most 32 KiB.
  bar->setRange(0, static_cast<int>(std::max<std::int64_t>(total, 1)));
  // A total of 0 gives the range 0..1 rather than 0..0, which QProgressBar draws as a busy bar.
  // done is clamped to total, so 5 of 3 shows a full bar.
  bar->setValue(static_cast<int>(std::min(done, total)));
}

void ReaderTable::clearProgress(int row) {
  table_.removeCellWidget(row, Progress);
}

void ReaderTable::setText(int row, Column column, const QString& text) {
  QTableWidgetItem* item = table_.item(row, column);
  // A cell gets its item on first write.
  if (!item) {
    item = new QTableWidgetItem;
    table_.setItem(row, column, item);
  }
  item->setText(text);
}

}  // namespace mv4700
