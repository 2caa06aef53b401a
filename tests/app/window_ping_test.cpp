// Under an X server (xvfb-run): through a firmware update run from the main
// window, over USB and over a serial port, with a loader slow to come up, the
// window answers every ping of the window manager (_NET_WM_PING) within a
// second, and a click on a menu does nothing.
#include <poll.h>
#include <xcb/xcb.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/form1.h"
#include "app/tool.h"
#include "chooser/form2.h"
#include "seams/clock.h"
#include "sim/sim_hid.h"
#include "sim/sim_serial.h"
#include "tests/firmware/image_files.h"
#include "tests/support/scripted_dialogs.h"
#include "widgets/qt_bridge.h"

namespace mv4700 {
namespace {

using Steady = std::chrono::steady_clock;

// Seconds the reader's loader takes to come up after the erase; over USB the
// tool meanwhile looks for it again and again, each look a read that waits.
constexpr double kLoaderSeconds = 3.0;
// How often the desktop pings, as a window manager does while it watches.
constexpr auto kPingEvery = std::chrono::milliseconds(450);

// A window manager's side of the ping, on a connection of its own.
class Pinger {
 public:
  Pinger() : c_(xcb_connect(nullptr, nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    // The answer goes to the root window, to those who listen for its structure.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    protocols_ = atom("WM_PROTOCOLS");
    ping_ = atom("_NET_WM_PING");
  }
  ~Pinger() { xcb_disconnect(c_); }

  // Seconds until the window answered ping `n`; a negative number: no answer within 2 s.
  double ping(xcb_window_t window, std::uint32_t n) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols_;
    event.data.data32[0] = ping_;
    event.data.data32[1] = n;
    event.data.data32[2] = window;
    const Steady::time_point sent = Steady::now();
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c_);
    const Steady::time_point deadline = sent + std::chrono::seconds(2);
    while (Steady::now() < deadline) {
      pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
      ::poll(&p, 1, 50);
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
        const bool answer = (e->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                            m->data.data32[0] == ping_ && m->data.data32[1] == n;
        std::free(e);
        if (answer) return std::chrono::duration<double>(Steady::now() - sent).count();
      }
    }
    return -1;
  }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : 0;
    std::free(reply);
    return a;
  }

  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
  xcb_atom_t protocols_ = 0;
  xcb_atom_t ping_ = 0;
};

// The chooser window the firmware update shows.
Form2* shownChooser() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<Form2*>(w); form && form->isVisible()) return form;
  return nullptr;
}

// Goes back to the working directory it found when it ends.
struct WorkIn {
  explicit WorkIn(const QString& dir) { QDir::setCurrent(dir); }
  ~WorkIn() { QDir::setCurrent(before); }
  QString before = QDir::currentPath();
};

}  // namespace

class WindowPingTest : public QObject {
  Q_OBJECT

 private slots:
  void answersEveryPingThroughAnUpdate_data() {
    QTest::addColumn<bool>("usb");
    QTest::newRow("USB") << true;
    QTest::newRow("RS232") << false;
  }

  void answersEveryPingThroughAnUpdate() {
    QFETCH(bool, usb);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      QSKIP("needs an X server: run under xvfb-run");
    QTemporaryDir dir;
    const QByteArray image = testing::makeImage({.length = 900});
    QVERIFY(testing::writeFile(dir.filePath("fw.bin"), image));
    const WorkIn work(dir.path());

    // A wait on this clock holds its thread, as a read on a real device does.
    SteadyClock clock;
    SimHidLibrary hid{clock};
    SimSerialService serial{clock};
    ReaderModel& reader = usb ? hid.addReader({.replyLatency = 0.01})
                              : serial.attachReader(2, ReaderModel::Kind::New, 57600);
    reader.setRebootSeconds(kLoaderSeconds);
    testing::ScriptedDialogs dialogs;
    Form1 window;
    window.setDialogs(&dialogs);
    Tool tool(window, hid, serial, clock);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    bool menuShown = false;
    QMenu* prog = window.menu(QStringLiteral("prog"));
    connect(prog, &QMenu::aboutToShow, this, [&menuShown] { menuShown = true; });
    QMenuBar* bar = window.menuBar();
    const QPoint menuAt = bar->mapToGlobal(bar->actionGeometry(prog->menuAction()).center());
    const auto windowId = static_cast<xcb_window_t>(window.winId());

    window.action(QStringLiteral("fopen"))->trigger();
    Form2* chooser = shownChooser();
    QVERIFY(chooser);
    chooser->Text1->setText(QStringLiteral("fw.bin"));

    std::atomic<bool> updating{true};
    std::atomic<bool> pinging{true};
    std::vector<double> answers;
    std::thread desktop([&] {
      Pinger pinger;
      for (std::uint32_t n = 1; updating; ++n) {
        answers.push_back(pinger.ping(windowId, n));
        if (n == 2) {
          const QByteArray click = QStringLiteral("xdotool mousemove %1 %2 click 1")
                                       .arg(menuAt.x())
                                       .arg(menuAt.y())
                                       .toLatin1();
          [[maybe_unused]] const int clicked = std::system(click.constData());
        }
        std::this_thread::sleep_for(kPingEvery);
      }
      pinging = false;
    });
    // The confirmation activates the main window, which runs the update.
    const Steady::time_point started = Steady::now();
    QTest::mouseClick(chooser->Command1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(qtBytes(reader.storedImage()) == image, 30000);
    const double seconds = std::chrono::duration<double>(Steady::now() - started).count();
    updating = false;
    // A ping still on its way is answered too.
    QTRY_VERIFY_WITH_TIMEOUT(!pinging, 5000);
    desktop.join();

    const auto unanswered =
        std::count_if(answers.begin(), answers.end(), [](double s) { return s < 0; });
    qInfo("%zu pings through %.2f s of update, %td unanswered, the slowest answer in %.3f s",
          answers.size(), seconds, unanswered,
          answers.empty() ? 0.0 : *std::max_element(answers.begin(), answers.end()));
    for (std::size_t i = 0; i < answers.size(); ++i) {
      QVERIFY2(answers[i] >= 0 && answers[i] < 1.0,
               qPrintable(QStringLiteral("ping %1: %2 s").arg(i + 1).arg(answers[i])));
    }
    QVERIFY2(seconds > kLoaderSeconds, qPrintable(QString::number(seconds)));
    QVERIFY(answers.size() >= static_cast<std::size_t>(seconds / 0.5));
    QVERIFY(!menuShown);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
  }
};

}  // namespace mv4700

QTEST_MAIN(mv4700::WindowPingTest)
#include "window_ping_test.moc"
