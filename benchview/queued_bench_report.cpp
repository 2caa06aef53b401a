/*
 * Forwards each engine report to the window's thread. Every override wraps the matching Receiver
 * call in a lambda, and post() queues it on window_, so the receiver runs there and not on the
 * reporting thread.
 */
#include "benchview/queued_bench_report.h"

#include <QMetaObject>

namespace mv4700 {

void QueuedBenchReport::post(std::function<void()> call) {
  QMetaObject::invokeMethod(window_, std::move(call), Qt::QueuedConnection);
}

void QueuedBenchReport::started(int reader) {
  post([this, reader] { receiver_.started(reader); });
}

void QueuedBenchReport::statusLine(int reader, const std::string& line) {
  // The line becomes a QString on the reporting thread, and only that copy crosses threads.
  post([this, reader, text = QString::fromStdString(line)] { receiver_.statusLine(reader, text); });
}

void QueuedBenchReport::progress(int reader, std::int64_t done, std::int64_t total) {
  post([this, reader, done, total] { receiver_.progress(reader, done, total); });
}

void QueuedBenchReport::ended(int reader, const BenchEnd& end) {
  post([this, reader, end] { receiver_.ended(reader, end); });
}

}  // namespace mv4700
