/*
 * Watches one descriptor at a time with a socket notifier owned by context_, and queues deferred
 * work to context_ on its thread.
 */
#include "app/qt_line_watch.h"

#include <QMetaObject>
#include <utility>

namespace mv4700 {

QtLineWatch::~QtLineWatch() {
  delete notifier_;
}

void QtLineWatch::watch(int fd, std::function<void()> readable) {
  // A second watch replaces the first.
  stop();
  notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, &context_);
  QObject::connect(notifier_, &QSocketNotifier::activated, &context_,
                   [readable = std::move(readable)] { readable(); });
}

void QtLineWatch::stop() {
  if (notifier_ == nullptr) return;
  // Maybe from inside the notifier's own signal: it goes once that returns.
  notifier_->setEnabled(false);
  notifier_->disconnect();
  std::exchange(notifier_, nullptr)->deleteLater();
}

void QtLineWatch::later(std::function<void()> work) {
  // Queued, so the work runs after the current call returns, from the event loop of context_'s
  // thread.
  QMetaObject::invokeMethod(&context_, std::move(work), Qt::QueuedConnection);
}

}  // namespace mv4700
