#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "seams/text.h"

namespace mv4700 {

// The values that fault switches take, read as mv4700-sim has always read
// them: blanks around a number are allowed, a '+' too.

// A whole number from 0 up, in base 10.
std::optional<int> faultCount(std::string_view text);
// A whole number from 0 to `most`; base 16 allows a leading "0x".
std::optional<unsigned long long> faultUnsigned(std::string_view text, int base,
                                                unsigned long long most);
// A finite decimal fraction.
std::optional<double> faultNumber(std::string_view text);
// Bytes as pairs of hexadecimal digits and nothing else; none is no value.
std::optional<Bytes> faultHexBytes(std::string_view text);

// The parts of `text` between its colons, empty ones included.
std::vector<std::string_view> colonParts(std::string_view text);

// Why a switch refused a value, as mv4700-sim reports it.
std::string badFaultValue(std::string_view name, std::string_view value);
std::string unknownFault(std::string_view name);

}  // namespace mv4700
