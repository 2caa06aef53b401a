#pragma once

#include <functional>
#include <optional>
#include <string>

#include "seams/outcome.h"

namespace mv4700 {

struct DeviceSession;

// One more version exchange with the reader on the link that is open: the
// text of its reply, or nothing when the reply was missing or unsound.
using AskVersionAgain = std::function<std::optional<std::string>()>;

// What to do once the first version reply counted, while its link is open:
// `first` is its text, `again` asks the reader once more, with no search and
// no status line, and waits for each reply only until it is whole.
using WhileVersionLinkOpen =
    std::function<void(const std::string& first, const AskVersionAgain& again)>;

// The version read of the menu (readVersion), with its lines; `whileOpen`,
// when given, is called once the first reply counted, before the link is
// closed.
Outcome readVersion(DeviceSession& session, const WhileVersionLinkOpen& whileOpen);

}  // namespace mv4700
