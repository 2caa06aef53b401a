#pragma once

#include <string>

#include "settings/plain_fields.h"

namespace mv4700::web {

// The ten settings fields as the page shows them: captions, kinds, lists,
// limits and values, as JSON.
std::string fieldsJson(const PlainFields& fields);

// Makes `fields` hold what fieldsJson() of another module's fields said:
// texts, tags, values, enabled and visible, as they are.
void copyFields(PlainFields& fields, const std::string& json);

// The operator changed field `index` (the order of fieldCaptions()) to `text`
// ("0"/"1" for a check box). False when the field refuses it (a text box's
// limit, a character the reader cannot store, an entry not in the list); the
// field then keeps what it held.
bool setFieldFromPage(PlainFields& fields, int index, const std::string& text);

}  // namespace mv4700::web
