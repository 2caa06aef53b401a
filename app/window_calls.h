#pragma once

#include <string>

#include <QObject>
#include <QThread>
#include <type_traits>
#include <utility>

#include "seams/dialogs.h"
#include "seams/status_box.h"
#include "settings/settings_fields.h"
#include "testmode/test_window.h"

namespace mv4700 {

// Runs `call` on the thread of `window` and returns its result: at once on
// that thread, otherwise once that thread's event loop has run it. So a
// command on the device thread prints, asks and reads the fields exactly as
// if it ran on the window's thread, in the same order.
template <typename Call>
std::invoke_result_t<Call> onWindowThread(QObject* window, Call call) {
  using Result = std::invoke_result_t<Call>;
  if (QThread::currentThread() == window->thread()) return call();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(window, std::move(call), Qt::BlockingQueuedConnection);
  } else {
    Result result{};
    QMetaObject::invokeMethod(window, std::move(call), Qt::BlockingQueuedConnection, &result);
    return result;
  }
}

// The window's status box, settings fields, message boxes and test-mode
// lock as a command on the device thread sees them: every call goes to the
// window's thread and waits for it there.
class StatusBoxOnWindow final : public StatusBox {
 public:
  StatusBoxOnWindow(StatusBox& box, QObject* window) : box_(box), window_(window) {}
  void clear() override;
  void printLine(const std::string& text = {}) override;
  using StatusBox::printLine;
  void printOpen(const std::string& text) override;
  using StatusBox::printOpen;
  void refresh() override;
  void refreshAll() override;
  int printX() const override;
  int printY() const override;
  void setTextColor(Rgb color) override;

 private:
  StatusBox& box_;
  QObject* window_;
};

class FieldsOnWindow final : public SettingsFields {
 public:
  FieldsOnWindow(SettingsFields& fields, QObject* window) : fields_(fields), window_(window) {}
  std::string text(Field f) const override;
  void setText(Field f, const std::string& text) override;
  std::string tag(Field f) const override;
  void setTag(Field f, const std::string& tag) override;
  int value(Field f) const override;
  void setValue(Field f, int value) override;
  bool enabled(Field f) const override;
  void setEnabled(Field f, bool on) override;
  bool visible(Field f) const override;
  void setVisible(Field f, bool on) override;

 private:
  SettingsFields& fields_;
  QObject* window_;
};

class DialogsOnWindow final : public Dialogs {
 public:
  DialogsOnWindow(Dialogs& dialogs, QObject* window) : dialogs_(dialogs), window_(window) {}
  Answer show(Icon icon, Buttons buttons, const std::string& title,
              const std::string& text) override;
  using Dialogs::show;

 private:
  Dialogs& dialogs_;
  QObject* window_;
};

class TestWindowOnWindow final : public TestWindow {
 public:
  TestWindowOnWindow(TestWindow& lock, QObject* window) : lock_(lock), window_(window) {}
  void setTestingLabelVisible(bool visible) override;
  void setFileAndProgMenusEnabled(bool enabled) override;

 private:
  TestWindow& lock_;
  QObject* window_;
};

}  // namespace mv4700
