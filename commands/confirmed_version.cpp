#include "commands/confirmed_version.h"

#include <QStringList>
#include <optional>

#include "commands/version_exchange.h"
#include "link/device_session.h"
#include "seams/qt_bridge.h"
#include "seams/status_box.h"

namespace mv4700 {

namespace {
constexpr int kMostReads = 3;
}  // namespace

Outcome readConfirmedVersion(DeviceSession& session) {
  std::optional<QString> agreed;
  // The further reads go over the link the first one found, still open.
  const Outcome first =
      readVersion(session, [&agreed](const QString& text, const AskVersionAgain& again) {
        QStringList texts{text};
        for (int read = 2; read <= kMostReads; ++read) {
          const std::optional<QString> next = again();
          if (!next) continue;
          if (texts.contains(*next)) {
            agreed = *next;
            return;
          }
          texts << *next;
        }
      });
  if (first != Outcome::Done) return first;
  if (agreed) {
    // The first read's text is on the status box already: a spoiled one is
    // followed by the text that counts.
    if (*agreed != qt(session.replyText)) {
      session.replyText = str(*agreed);
      session.status.printLine("Read firmware version again: " + session.replyText);
      session.status.refresh();
    }
    return Outcome::Done;
  }
  session.replyText.clear();
  session.status.printLine(
      QStringLiteral("Read firmware version Error! No two of %1 reads gave the same version")
          .arg(kMostReads));
  session.status.refresh();
  return Outcome::Failed;
}

}  // namespace mv4700
