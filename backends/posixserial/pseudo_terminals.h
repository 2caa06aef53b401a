#pragma once

#include <string>
#include <vector>

namespace mv4700 {

// The pseudo-terminals open in `folder` (the system's /dev/pts) that no COM
// slot reaches and that are none of `own` (the caller's own terminals), in
// number order. The system's port list leaves pseudo-terminals out, so a
// reader on one (an emulated reader) is found only when it is named.
std::vector<std::string> unsearchedPseudoTerminals(const std::vector<std::string>& own,
                                                   const std::string& folder = "/dev/pts");

// The terminals on standard input, output and error, as device paths.
std::vector<std::string> ownTerminals();

}  // namespace mv4700
