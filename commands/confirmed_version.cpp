#include "commands/confirmed_version.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "commands/version_exchange.h"
#include "link/device_session.h"
#include "seams/status_box.h"

namespace mv4700 {

namespace {
constexpr int kMostReads = 3;
}  // namespace

Outcome readConfirmedVersion(DeviceSession& session) {
  std::optional<std::string> agreed;
  // The further reads go over the link the first one found, still open.
  const Outcome first =
      readVersion(session, [&agreed](const std::string& text, const AskVersionAgain& again) {
        std::vector<std::string> texts{text};
        for (int read = 2; read <= kMostReads; ++read) {
          const std::optional<std::string> next = again();
          if (!next) continue;
          if (std::find(texts.begin(), texts.end(), *next) != texts.end()) {
            agreed = *next;
            return;
          }
          texts.push_back(*next);
        }
      });
  if (first != Outcome::Done) return first;
  if (agreed) {
    // The first read's text is on the status box already: a spoiled one is
    // followed by the text that counts.
    if (*agreed != session.replyText) {
      session.replyText = *agreed;
      session.status.printLine("Read firmware version again: " + *agreed);
      session.status.refresh();
    }
    return Outcome::Done;
  }
  session.replyText.clear();
  session.status.printLine("Read firmware version Error! No two of " + std::to_string(kMostReads) +
                           " reads gave the same version");
  session.status.refresh();
  return Outcome::Failed;
}

}  // namespace mv4700
