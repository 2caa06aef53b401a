// The main window over the product serial backend against mv4700-sim on a
// pseudo-terminal. The backends live on the tool's device thread: the port's
// receive and line-lost notifications come through that thread's event loop
// while no command runs, and what they print reaches the window.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QThread>
#include <QtTest>

#include "app/form1.h"
#include "app/picture1.h"
#include "app/qt_line_watch.h"
#include "app/tool.h"
#include "backends/posixserial/posix_serial.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "sim/sim_hid.h"
#include "tests/support/forwarding_links.h"
#include "tests/support/simulated_reader.h"

using namespace mv4700;

namespace {

constexpr int kWaitMs = 5000;

// Answers OK and notes on which thread each box was asked.
class ThreadNotingDialogs final : public Dialogs {
 public:
  Answer show(Icon, Buttons, const std::string&, const std::string& text) override {
    asked << QString::fromStdString(text);
    onThreads << QThread::currentThread();
    return Answer::Ok;
  }
  QStringList asked;
  QList<QThread*> onThreads;
};

// The reader as COM1 and no USB reader; the backends made as the product
// makes them, on the tool's device thread.
struct Rig {
  Rig() : sim(MV4700_SIM_PATH, {"--model", "new", "--baud", "57600", "--id", "0123456789ABCDEF"}) {
    qputenv("MV4700_COM_PORTS", sim.path().toLocal8Bit());
    window.setDialogs(&dialogs);
  }
  ~Rig() { qunsetenv("MV4700_COM_PORTS"); }
  BenchDevices devices() {
    BenchDevices d;
    d.hid = [this](const std::string&) -> std::unique_ptr<HidLibrary> {
      return std::make_unique<testing::ForwardingHid>(noUsbReader);
    };
    d.port = [](const std::string&, int) -> std::unique_ptr<SerialService> {
      return std::make_unique<PosixSerialService>([] { return std::make_unique<QtLineWatch>(); });
    };
    d.clock = [] { return std::make_unique<SteadyClock>(); };
    return d;
  }
  void run(const char* item) { window.action(QString::fromLatin1(item))->trigger(); }
  QString shown() const { return window.picture1()->text(); }

  testing::SimulatedReader sim;
  SteadyClock clock;
  SimHidLibrary noUsbReader{clock};
  ThreadNotingDialogs dialogs;
  Form1 window;
  Tool tool{window, devices()};
};

}  // namespace

class ToolPtyTest : public QObject {
  Q_OBJECT

 private slots:
  // A touched ID arrives between commands and is shown; the reader going
  // away ends test mode with its one line and gives the menus back.
  void serialTestModeHearsTheReaderBetweenCommands() {
    Rig r;
    QVERIFY(!r.sim.path().isEmpty());
    r.run("stest");
    QVERIFY2(r.shown().endsWith("*** Testing 4700, please put ibutton on 4700 for read ID ***\n"),
             qPrintable(r.shown()));
    QVERIFY(!r.window.menu("prog")->menuAction()->isEnabled());

    r.sim.command("touch");
    QTRY_VERIFY_WITH_TIMEOUT(r.shown().contains("0123456789ABCDEF"), kWaitMs);

    r.sim.stop();  // the adapter is pulled out
    QTRY_VERIFY_WITH_TIMEOUT(
        r.shown().endsWith("TQ-4700 RS232 line lost at com: 1, port closed. * Test Mode end *\n"),
        kWaitMs);
    // The line comes first; the menus are given back by the call after it.
    QTRY_VERIFY_WITH_TIMEOUT(r.window.menu("prog")->menuAction()->isEnabled(), kWaitMs);
    QVERIFY(r.window.label12()->isHidden());
  }

  // The command runs on the device thread, but its question is asked on the
  // window's thread, and the answer goes back to the command.
  void aCommandsQuestionIsAskedOnTheWindowsThread() {
    Rig r;
    r.run("reset");
    QCOMPARE(r.dialogs.asked.size(), 1);
    QCOMPARE(r.dialogs.onThreads.value(0), r.window.thread());
    QVERIFY2(r.shown().endsWith("Found NEW 4700-01 RS232 at com:  1 Baud: 57600\n"
                                "TQ-4700 RS232 Reset to default!\n"),
             qPrintable(r.shown()));
  }
};

QTEST_MAIN(ToolPtyTest)
#include "tool_pty_test.moc"
