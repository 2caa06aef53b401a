/*
 * Gives Google Test a field-by-field equality check for PlainFields, with a readable printout of
 * each field's State, so a failure names the first field that differs.
 */
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/plain_fields.h"
#include "tests/support/sample_fields.h"

namespace mv4700::testing {

inline void PrintTo(const PlainFields::State& s, std::ostream* out) {
  *out << "text \"" << s.text << "\" tag \"" << s.tag << "\" value " << s.value
       << (s.enabled ? " enabled" : " disabled");
}

inline ::testing::AssertionResult sameFields(const PlainFields& actual,
                                             const PlainFields& expected) {
  // Stops at the first mismatch in kAllFields order, so later differences go unreported.
  for (Field f : kAllFields) {
    // Written as a negated == so State needs only operator==.
    if (!(actual.state(f) == expected.state(f))) {
      return ::testing::AssertionFailure()
             << "field " << static_cast<int>(f) << ": " << ::testing::PrintToString(actual.state(f))
             << ", expected " << ::testing::PrintToString(expected.state(f));
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace mv4700::testing
