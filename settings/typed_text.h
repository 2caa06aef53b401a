#pragma once

#include <string_view>

#include "settings/settings_fields.h"

namespace mv4700 {

// Whether a settings text box that holds `before` may hold `after` once the
// operator has typed: no character beyond the limit and none outside
// Latin-1, which the reader cannot store. A text the program put there (a
// reader's reply may be longer) may be shortened by hand but not lengthened.
// Texts are UTF-8.
bool typedTextAccepted(std::string_view before, std::string_view after,
                       int limit = kTextFieldLimit);

}  // namespace mv4700
