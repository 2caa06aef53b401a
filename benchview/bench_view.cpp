/*
 * Runs the bench window. A single-shot timer starts a background search, and its result comes back
 * queued to searched(), which updates the table and starts the timer again, so two searches never
 * overlap. A command turns the chosen rows into reader names and waits until no search holds the
 * devices. start() then hands the job to a BenchEngine running on a conductor thread. The engine's
 * per-reader reports arrive through report_ as the on... methods on the window's thread, and
 * finished() tears the run down and runs any close that mayClose() put off.
 */
#include "benchview/bench_view.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "bench/bench_jobs.h"
#include "bench/bench_questions.h"
#include "bench/bench_search.h"
#include "bench/bench_state.h"
#include "bench/worker_thread.h"
#include "chooser/file_chooser.h"
#include "firmware/firmware_image.h"
#include "widgets/qt_bridge.h"

namespace mv4700 {

// report_ turns each engine report into a call of the matching on... method. Of the three file
// actions only the third does anything: it passes the chosen path to flashImage.
BenchView::BenchView(BenchViewLinks links, QWidget* parent)
    : QWidget(parent, Qt::Window),
      links_(std::move(links)),
      report_(*this, {[this](int i) { onStarted(i); },
                      [this](int i, const QString& line) { onLine(i, line); },
                      [this](int i, std::int64_t d, std::int64_t t) { onProgress(i, d, t); },
                      [this](int i, const BenchEnd& end) { onEnded(i, end); }}),
      fileActions_({[](const std::string&) {}, [](const std::string&) {},
                    [this](const std::string& path) { flashImage(qt(path)); }}) {
  buildLayout();
  chooser_ = std::make_unique<FileChooser>(fileActions_, chooserStatus_, links_.dialogs);

  // searched() starts the timer again only after a search ends, so the next poll comes one
  // interval after the last search finished.
  pollTimer_.setSingleShot(true);
  pollTimer_.setInterval(kPollMilliseconds);
  connect(&pollTimer_, &QTimer::timeout, this, &BenchView::poll);

  const auto onClick = [this](QPushButton* b, auto handler) {
    connect(b, &QPushButton::clicked, this, handler);
  };
  // Each command takes the selected rows, or every row when none is selected. Only the flash is
  // run as a transfer.
  onClick(write_, [this] { run(table_->chosenRows(), writeSettingsJob(links_.fields), false); });
  onClick(version_, [this] { run(table_->chosenRows(), readVersionJob(), false); });
  onClick(reset_, [this] {
    const std::vector<int> rows = table_->chosenRows();
    // A reset runs only when the operator's confirmation comes back Done. An empty table asks
    // nothing.
    if (rows.empty() || confirmBenchReset(links_.dialogs, readersOf(rows)) != Outcome::Done) return;
    run(rows, resetJob(), false);
  });
  onClick(flash_, [this] { chooser_->showFor(ChooserMode::FirmwareUpdate, this); });
  onClick(stop_, [this] {
    // Stop only asks the engine to stop. The run still ends through finished().
    if (running_ && transfer_ && confirmStopTransfers(links_.dialogs)) engine_->requestStop();
  });
  connect(tableWidget_, &QTableWidget::itemSelectionChanged, this, &BenchView::showLog);
  // This lets a close of the main window be held back while a command runs (see eventFilter).
  if (links_.mainWindow) links_.mainWindow->installEventFilter(this);
}

BenchView::~BenchView() {
  // Every transfer ends through its closing steps before the window goes.
  if (engine_) engine_->requestStop();
  // Both threads are reset before any member is destroyed, so their teardown happens while table_,
  // report_ and links_ still exist.
  conductor_.reset();
  search_.reset();
}

void BenchView::flashImage(const QString& filePath) {
  const std::vector<int> rows = table_->chosenRows();
  // No flash while a command runs, or when the table has no reader.
  if (rows.empty() || running_) return;
  const auto image = std::make_unique<FirmwareImage>();
  if (confirmBenchImage(*image, links_.dialogs, readersOf(rows), filePath.toStdString()) !=
      Outcome::Done)
    return;
  // true marks a transfer: Stop is enabled, and closing asks the operator first.
  run(rows, flashJob(*image), true);
}

void BenchView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Polls at once when shown instead of waiting one timer interval. hideEvent stops the timer, and
  // poll() refuses while hidden.
  if (!running_ && !search_) poll();
}

void BenchView::hideEvent(QHideEvent* event) {
  pollTimer_.stop();
  QWidget::hideEvent(event);
}

void BenchView::closeEvent(QCloseEvent* event) {
  // When refused, finished() tries the close again after the command. By then running_ is false,
  // so it passes.
  if (mayClose([this] { close(); })) {
    event->accept();
    return;
  }
  event->ignore();
}

bool BenchView::eventFilter(QObject* watched, QEvent* event) {
  // The main window's close ends the program: not while readers are served.
  if (watched == links_.mainWindow && event->type() == QEvent::Close &&
      !mayClose([this] { links_.mainWindow->close(); })) {
    event->ignore();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool BenchView::mayClose(std::function<void()> closeLater) {
  // Example: a running settings command returns false and stores closeLater for finished(). A
  // transfer the operator won't stop returns false and stores nothing, so that close is dropped.
  if (!running_) return true;
  // A settings command ends by itself within its waits; a transfer stops only
  // when the operator agrees, through its closing steps.
  if (!transfer_ || confirmStopTransfers(links_.dialogs)) {
    if (transfer_) engine_->requestStop();
    afterCommand_ = std::move(closeLater);
  }
  return false;
}

void BenchView::poll() {
  // One search at a time, none during a command (both use the devices) and none while hidden.
  if (running_ || search_ || !isVisible()) return;
  // Readers named here are not asked for their version again. Their slot in versions stays empty,
  // which follow() skips.
  const QStringList known = table_->namesWithVersion();
  const BenchDevices devices = links_.devices;
  // The worker gets copies of the names and the devices, so it reads nothing of the table. Its
  // result reaches searched() queued to the window's thread.
  search_ = std::make_unique<WorkerThread>(*devices.threads, [this, known, devices] {
    const std::vector<BenchReader> found = searchBench(devices);
    const BackendsFor backends = pinnedBackends(devices);
    QStringList versions;
    for (const BenchReader& r : found)
      versions << (known.contains(QString::fromStdString(r.name))
                       ? QString()
                       : QString::fromStdString(benchReaderVersion(r, backends)));
    QMetaObject::invokeMethod(
        this, [this, found, versions] { searched(found, versions); }, Qt::QueuedConnection);
  });
}

void BenchView::searched(const std::vector<BenchReader>& found, const QStringList& versions) {
  // Clearing search_ first lets the command held in afterSearch_, and the next poll, go ahead.
  search_.reset();
  table_->follow(found, versions);
  showLog();
  // A command held back by run() starts now, with its rows looked up again in the updated table.
  if (afterSearch_) {
    std::function<void()> next = std::move(afterSearch_);
    afterSearch_ = nullptr;
    next();
  }
  // When that command started, the timer is not started here; finished() starts it.
  if (!running_ && isVisible()) pollTimer_.start();
}

std::vector<BenchReader> BenchView::readersOf(const std::vector<int>& rows) const {
  std::vector<BenchReader> readers;
  for (int row : rows) readers.push_back(table_->reader(row));
  return readers;
}

void BenchView::run(const std::vector<int>& rows, ReaderJob job, bool transfer) {
  if (rows.empty() || running_) return;
  // The buttons go off at once, even when the command waits for a search. running_ is set only in
  // start(), so this is what stops a second command from replacing afterSearch_.
  setBusy(true);
  pollTimer_.stop();
  // The rows are names: a search still running may move them.
  const std::vector<BenchReader> readers = readersOf(rows);
  const auto go = [this, readers, job = std::move(job), transfer] {
    std::vector<int> now;
    // Example: readers A and B sit on rows 0 and 1. If the search dropped A, the list becomes {0}
    // for B. If both left it is empty, which start() handles.
    for (const BenchReader& r : readers)
      for (int row = 0; row < table_->count(); ++row)
        if (table_->reader(row).name == r.name) now.push_back(row);
    start(now, job, transfer);
  };
  if (search_) {
    afterSearch_ = go;
    return;
  }
  go();
}

void BenchView::start(const std::vector<int>& rows, ReaderJob job, bool transfer) {
  // Every chosen reader left during the search: nothing runs and polling resumes.
  if (rows.empty()) {
    setBusy(false);
    pollTimer_.start();
    return;
  }
  running_ = true;
  transfer_ = transfer;
  // The tally counts this run's readers, and onEnded adds each outcome.
  tally_ = BenchTally{static_cast<int>(rows.size())};
  // Report index k is commandReaders_[k], shown in row commandRows_[k].
  commandRows_ = rows;
  commandReaders_ = readersOf(rows);
  job_ = std::move(job);
  // Failed rows of the last command stop being held, so the next search may drop them.
  table_->releaseAll();
  for (int row : rows) {
    table_->setState(row, qt(benchStateText(BenchState::Waiting)));
    table_->startLines(row);
    table_->versionChanges(row);
    table_->clearProgress(row);
  }
  showLog();
  showSummary();
  stop_->setEnabled(transfer);
  engine_ = std::make_unique<BenchEngine>(pinnedBackends(links_.devices), report_,
                                          *links_.devices.threads);
  // The engine reads commandReaders_ and job_ on this thread. They stay unchanged until
  // finished(), which is queued back to the window.
  conductor_ = std::make_unique<WorkerThread>(*links_.devices.threads, [this] {
    engine_->run(commandReaders_, job_);
    QMetaObject::invokeMethod(
        this, [this] { finished(); }, Qt::QueuedConnection);
  });
}

void BenchView::finished() {
  // running_ is cleared before afterCommand_ runs, so a deferred close passes mayClose().
  conductor_.reset();
  engine_.reset();
  running_ = false;
  transfer_ = false;
  setBusy(false);
  if (afterCommand_) {
    std::function<void()> next = std::move(afterCommand_);
    afterCommand_ = nullptr;
    next();
  }
  if (isVisible()) pollTimer_.start();
}

void BenchView::setBusy(bool busy) {
  for (QPushButton* b : {write_, version_, reset_, flash_}) b->setEnabled(!busy);
  // Only start() enables Stop, and only for transfers.
  if (!busy) stop_->setEnabled(false);
  if (links_.setMainMenusEnabled) links_.setMainMenusEnabled(!busy);
}

void BenchView::onStarted(int index) {
  table_->setState(commandRows_[static_cast<std::size_t>(index)],
                   qt(benchStateText(BenchState::Running)));
}

void BenchView::onLine(int index, const QString& line) {
  const int row = commandRows_[static_cast<std::size_t>(index)];
  table_->addLine(row, line);
  // The log pane grows live only for the current row. showLog rebuilds it when the selection
  // changes.
  if (tableWidget_->currentRow() == row) log_->appendPlainText(line);
}

void BenchView::onProgress(int index, std::int64_t done, std::int64_t total) {
  table_->showProgress(commandRows_[static_cast<std::size_t>(index)], done, total);
}

void BenchView::onEnded(int index, const BenchEnd& end) {
  const int row = commandRows_[static_cast<std::size_t>(index)];
  table_->clearProgress(row);
  tally_.add(end);
  if (end.outcome == Outcome::Done) {
    table_->setState(row, qt(benchStateText(BenchState::Done)));
  } else {
    // A held row stays even if its reader goes, showing its last line until the next command.
    table_->hold(row);
    table_->setState(row, qt(benchStateText(BenchState::Failed, table_->lastLine(row))));
  }
  showSummary();
}

void BenchView::showLog() {
  const int row = tableWidget_->currentRow();
  // currentRow is -1 when there is no current row, and may point past the table after rows left.
  // Both cases give an empty log.
  log_->setPlainText(row >= 0 && row < table_->count() ? table_->lines(row).join(u'\n')
                                                       : QString());
}

void BenchView::showSummary() {
  summary_->setText(qt(benchTableSummary(tally_)));
}

}  // namespace mv4700
