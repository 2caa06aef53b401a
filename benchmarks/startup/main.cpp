// Starts itself repeatedly as a child that builds the main window the way the
// tool does and reports at its first paint; the parent times each start from
// outside and prints the median. Usage: benchmark_startup [runs]   (default 15)
// Uses the platform in QT_QPA_PLATFORM; with no display it falls back to
// offscreen (run under xvfb-run for figures that include an X server).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/application.h"
#include "app/operator_tool.h"
#include "benchmarks/arguments.h"

namespace {

constexpr char kChildFlag[] = "--child";

// Reads VmRSS from the process's own status file and takes the first word after the colon, in kB;
// e.g. "VmRSS:   51234 kB" gives 51234. It returns -1 when the file or the line is missing.
long residentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// Installed on the whole application, it notices the first paint of any widget whose top-level
// window is the tool's main window.
class FirstPaint final : public QObject {
 public:
  explicit FirstPaint(QWidget& window) : window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &window_) {
      // seen_ keeps later paints from queuing a second report and a second quit.
      seen_ = true;
      // Report once this paint has finished.
      QTimer::singleShot(0, [] {
        std::printf("painted %ld\n", residentKiB());
        std::fflush(stdout);
        QApplication::quit();
      });
    }
    // Returns false, so the paint still reaches its widget; the filter only watches.
    return false;
  }

 private:
  QWidget& window_;
  bool seen_ = false;
};

// The child prints one "painted <KiB>" line and quits, and the parent reads that line from its
// stdout.
int child(int argc, char** argv) {
  QApplication app(argc, argv);
  mv4700::configureApplication();
  mv4700::OperatorTool tool;
  FirstPaint watch(tool.window);
  app.installEventFilter(&watch);
  tool.window.show();
  return app.exec();
}

// Averages the two middle values on an even count, e.g. 10, 12, 14 and 20 give 13.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0) return child(argc, argv);

  // Falls back to offscreen only when no platform and no X or Wayland display is set; the child
  // started by QProcess inherits the variable.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  const int runs = mv4700::bench::numbersOrExit(
      argc, argv,
      "usage: benchmark_startup [runs]\n"
      "Starts the window runs times (default 15), each time as a child process that builds\n"
      "the main window as the tool does, and prints the median time from process start to\n"
      "its first paint (with the least and the most) and the median resident memory at that\n"
      "paint. Uses QT_QPA_PLATFORM; without a display it falls back to offscreen (run it\n"
      "under xvfb-run -a for figures that include an X server).\n",
      {{15, 1, 1000}})[0];

  std::vector<double> millis;
  std::vector<double> rss;
  for (int i = 0; i < runs; ++i) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    // The timer starts before the child is launched, so each figure includes process creation, Qt
    // start-up, window construction and the first paint.
    process.start(QString::fromLocal8Bit(argv[0]), {QString::fromLatin1(kChildFlag)});
    QByteArray line;
    while (!line.contains('\n') && process.waitForReadyRead(30000)) line += process.readAll();
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    process.waitForFinished(10000);
    // Without the line, the child's stderr is shown and the whole benchmark stops.
    if (!line.startsWith("painted ")) {
      std::fprintf(stderr, "run %d: no first paint (%s)\n", i + 1,
                   process.readAllStandardError().constData());
      return 1;
    }
    millis.push_back(elapsed);
    // Skips "painted " (eight characters) and turns KiB into MiB, e.g. "painted 51200" gives 50.0.
    rss.push_back(line.mid(8).trimmed().toDouble() / 1024);
  }
  std::printf(
      "platform: %s, runs: %d\n",
      qgetenv("QT_QPA_PLATFORM").isEmpty() ? "default" : qgetenv("QT_QPA_PLATFORM").constData(),
      runs);
  std::printf("start to first paint: median %.1f ms (min %.1f, max %.1f)\n", median(millis),
              *std::min_element(millis.begin(), millis.end()),
              *std::max_element(millis.begin(), millis.end()));
  std::printf("resident memory at first paint: median %.1f MiB\n", median(rss));
  return 0;
}
