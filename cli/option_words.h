#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_table.h"

namespace mv4700::cli {

// The words of a command line sorted into options and the rest, by the rules
// mv4700 has always read them by:
// - "--name" or "--name=value"; an option with a value takes the next word
//   whatever it is ("--usb --json" names the device "--json").
// - "-abc" is the letters a, b and c; the first letter that takes a value
//   takes the rest of the word ("-oFILE", "-o=FILE"), or the next word when
//   it is the last letter.
// - "-" is a word of its own; "--" ends the options.
// A name is an option's one letter or its long name, with either dash form.
class OptionWords {
 public:
  OptionWords(std::span<const std::string> words, std::span<const OptionRow* const> options);

  // Empty when the words were read without a fault; else what was wrong.
  const std::string& error() const { return error_; }
  // The words that are neither options nor their values, in order.
  const std::vector<std::string>& positional() const { return positional_; }
  // Whether the option called `longName` was given.
  bool isSet(std::string_view longName) const;
  // Its last value; empty when it was not given.
  std::string value(std::string_view longName) const;

 private:
  const OptionRow* find(std::string_view name) const;
  // The letters of words[i] ("-yo"), each an option; false on a fault.
  bool readLetters(std::span<const std::string> words, std::size_t& i);
  // What was wrong: a value's fault, else the unknown names.
  std::string faultText() const;
  // Records an option by one of its names; false for an unknown name.
  bool found(const std::string& name);
  // The value of option `name` in `word` (words[i]), after its '=' or else
  // the next word, which `i` then moves to; false for a missing value or a
  // switch given one.
  bool readValue(const std::string& name, const std::string& word,
                 std::span<const std::string> words, std::size_t& i);

  std::span<const OptionRow* const> options_;
  std::vector<std::string> positional_;
  std::vector<const OptionRow*> given_;
  std::map<const OptionRow*, std::vector<std::string>> values_;
  std::vector<std::string> unknown_;
  std::string valueFault_;
  std::string error_;
};

}  // namespace mv4700::cli
