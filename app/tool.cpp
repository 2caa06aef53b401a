#include "app/tool.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include "app/device_thread.h"
#include "app/form1.h"
#include "app/input_lock.h"
#include "app/picture1.h"
#include "app/window_calls.h"
#include "benchview/bench_view.h"
#include "chooser/file_chooser.h"
#include "commands/commands.h"
#include "fileaction/file_actions.h"
#include "fileaction/settings_file_actions.h"
#include "firmware/firmware_image.h"
#include "firmware/fwupdate.h"
#include "link/device_session.h"
#include "link/hid_library.h"
#include "link/serial_service.h"
#include "seams/clock.h"
#include "seams/dialogs.h"
#include "testmode/test_mode.h"
#include "testmode/test_window.h"
#include "widgets/qt_bridge.h"

namespace mv4700 {
namespace {

// The window's current message boxes, looked up at each use, so a test that
// swaps them in after start-up answers every box.
class WindowDialogs final : public Dialogs {
 public:
  WindowDialogs(Form1& window, InputLock& lock) : window_(window), lock_(lock) {}
  Answer show(Icon icon, Buttons buttons, const std::string& title,
              const std::string& text) override {
    // The operator answers the box: the command's input lock is lifted meanwhile.
    const bool held = lock_.engaged();
    if (held) lock_.release();
    const Answer answer = window_.dialogs().show(icon, buttons, title, text);
    if (held) lock_.engage();
    return answer;
  }

 private:
  Form1& window_;
  InputLock& lock_;
};

class WindowLock final : public TestWindow {
 public:
  explicit WindowLock(Form1& window) : window_(window) {}
  void setTestingLabelVisible(bool visible) override { window_.label12()->setVisible(visible); }
  void setFileAndProgMenusEnabled(bool enabled) override {
    for (const char* name : {"file", "prog"}) {
      window_.menu(QString::fromLatin1(name))->menuAction()->setEnabled(enabled);
    }
  }

 private:
  Form1& window_;
};

}  // namespace

// The backends of the device session, owned or not.
struct Tool::Backends {
  std::unique_ptr<HidLibrary> ownHid;
  std::unique_ptr<SerialService> ownSerial;
  std::unique_ptr<Clock> ownClock;
  HidLibrary* hid = nullptr;
  SerialService* serial = nullptr;
  Clock* clock = nullptr;
};

// What the device commands work with, on the device thread: the session on
// the backends, and the window's parts as seen from there.
struct Tool::DeviceSide {
  DeviceSide(std::unique_ptr<Backends> made, Form1& window, Dialogs& windowDialogs,
             TestWindow& windowLock)
      : backends(std::move(made)),
        status(window.statusBox(), &window),
        fields(window.fields(), &window),
        dialogs(windowDialogs, &window),
        lock(windowLock, &window),
        session(*backends->hid, *backends->serial, status, *backends->clock),
        testMode(session, fields, lock) {}

  std::unique_ptr<Backends> backends;
  StatusBoxOnWindow status;
  FieldsOnWindow fields;
  DialogsOnWindow dialogs;
  TestWindowOnWindow lock;
  DeviceSession session;
  FirmwareImage firmware;
  TestMode testMode;
};

struct Tool::Parts {
  explicit Parts(Form1& w)
      : window(w),
        dialogs(w, inputLock),
        lock(w),
        fileActions(settingsFileHandlers(w.fields(), w.statusBox(), dialogs,
                                         [this](const std::string& path) {
                                           const InputLockHold hold(inputLock);
                                           onDevice([&path](DeviceSide& d) {
                                             Fwupdate(d.session, d.firmware, d.dialogs, path);
                                           });
                                         })),
        chooser(fileActions, w.statusBox(), dialogs) {}

  // Runs `command` on the device thread and returns once it is done.
  void onDevice(const std::function<void(DeviceSide&)>& command) {
    thread.run([this, &command] { command(*device); });
  }

  Form1& window;
  InputLock inputLock;
  WindowDialogs dialogs;
  WindowLock lock;
  FileActions fileActions;
  FileChooser chooser;
  QPointer<BenchView> benchView;
  DeviceThread thread;
  std::unique_ptr<DeviceSide> device;  // made, used and ended on the device thread
};

Tool::Tool(Form1& window, const BenchDevices& devices, BenchDevices bench)
    : parts_(std::make_unique<Parts>(window)) {
  start(
      [devices] {
        auto b = std::make_unique<Backends>();
        b->ownHid = devices.hid({});
        b->ownSerial = devices.port({}, 0);
        b->ownClock = devices.clock();
        b->hid = b->ownHid.get();
        b->serial = b->ownSerial.get();
        b->clock = b->ownClock.get();
        return b;
      },
      std::move(bench));
}

Tool::Tool(Form1& window, HidLibrary& hid, SerialService& serial, Clock& clock, BenchDevices bench)
    : parts_(std::make_unique<Parts>(window)) {
  start(
      [&hid, &serial, &clock] {
        auto b = std::make_unique<Backends>();
        b->hid = &hid;
        b->serial = &serial;
        b->clock = &clock;
        return b;
      },
      std::move(bench));
}

void Tool::start(std::function<std::unique_ptr<Backends>()> makeBackends, BenchDevices bench) {
  Parts& p = *parts_;
  Form1& window = p.window;
  p.thread.run([&p, &makeBackends] {
    p.device = std::make_unique<DeviceSide>(makeBackends(), p.window, p.dialogs, p.lock);
  });

  const auto on = [&window, this](const char* name, auto handler) {
    connect(window.action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
  };
  on("sopen", [&p] { p.chooser.showFor(ChooserMode::OpenSettings, &p.window); });
  on("sfile", [&p] { p.chooser.showFor(ChooserMode::SaveSettings, &p.window); });
  on("fopen", [&p] { p.chooser.showFor(ChooserMode::FirmwareUpdate, &p.window); });
  // A device command takes no input while it runs, though the window stays alive.
  const auto locked = [&p](auto command) {
    return [&p, command] {
      const InputLockHold hold(p.inputLock);
      p.onDevice(command);
    };
  };
  on("pusb", locked([](DeviceSide& d) { writeSettings(d.session, d.fields); }));
  on("reads", locked([](DeviceSide& d) { readSettings(d.session, d.fields); }));
  on("reset", locked([](DeviceSide& d) { resetReader(d.session, d.dialogs); }));
  on("rver", locked([](DeviceSide& d) { readVersion(d.session); }));
  on("stest", [&p] { p.onDevice([](DeviceSide& d) { d.testMode.startTest(); }); });
  on("etest", [&p] { p.onDevice([](DeviceSide& d) { d.testMode.endTest(); }); });
  window.action(QStringLiteral("bench"))->setEnabled(static_cast<bool>(bench.hid));
  on("bench", [&p, bench] {
    if (!p.benchView) {
      // Test mode holds a reader too: it waits with the two menus.
      const auto setEnabled = [&p](bool enabled) {
        p.lock.setFileAndProgMenusEnabled(enabled);
        p.window.action(QStringLiteral("stest"))->setEnabled(enabled);
      };
      p.benchView =
          new BenchView({bench, p.window.fields(), p.dialogs, setEnabled, &p.window}, &p.window);
    }
    p.benchView->show();
    p.benchView->raise();
    p.benchView->activateWindow();
  });
  connect(window.picture1(), &Picture1::keyTyped, this, [&p](const QString& text) {
    p.onDevice([&text](DeviceSide& d) { d.testMode.keyTyped(text.toStdString()); });
  });
  connect(&window, &Form1::activated, this, [&p] { p.fileActions.onMainWindowActivated(); });
}

Tool::~Tool() {
  // The view ends its runs while the parts it uses are still there.
  delete parts_->benchView;
  // Test mode, the session and the backends end on the thread they were made on.
  Parts& p = *parts_;
  p.thread.run([&p] { p.device.reset(); });
}

}  // namespace mv4700
