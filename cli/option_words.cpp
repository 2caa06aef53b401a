/*
 * Reads the command line's words in one pass. Each word becomes positional, a long option or a
 * group of letter options. found records each name as given or unknown, and readValue attaches
 * values in the map keyed by option row. Faults do not stop the pass: every word is still read,
 * and error_ is set once at the end from the first recorded value fault or else the unknown names.
 */
#include "cli/option_words.h"

#include <algorithm>

#include "seams/text.h"

namespace mv4700::cli {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

OptionWords::OptionWords(std::span<const std::string> words,
                         std::span<const OptionRow* const> options)
    : options_(options) {
  bool fault = false;
  bool onlyPositional = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Once "--" is seen, every later word is positional, even one that starts with a dash.
    if (onlyPositional) {
      positional_.push_back(word);
    } else if (word == "--") {
      onlyPositional = true;
    } else if (word.starts_with("--")) {
      const std::string rest = word.substr(2);
      // "--usb=/dev/x" gives the name "usb"; "--=x" gives an empty name, which is reported as
      // unknown.
      const std::string name = rest.substr(0, rest.find('='));
      // found records the option before its value is read, so it counts as given even when its
      // value is missing.
      if (!found(name) || !readValue(name, word, words, i)) fault = true;
    } else if (word.starts_with('-') && word.size() > 1) {
      if (!readLetters(words, i)) fault = true;
    } else {
      positional_.push_back(word);
    }
  }
  if (fault) error_ = faultText();
}

bool OptionWords::readLetters(std::span<const std::string> words, std::size_t& i) {
  const std::string& word = words[i];
  const std::u32string letters = characters(word);
  bool sound = true;
  std::string name;
  for (std::size_t pos = 1; pos < letters.size(); ++pos) {
    if (letters[pos] > 0xFFFF) {
      // Read as two halves of UTF-16, as the letters always were: each is
      // named as the replacement character.
      name = utf8(kReplacement);
      // Two unknown names are recorded, one for each UTF-16 half.
      found(name);
      found(name);
      sound = false;
      continue;
    }
    name = utf8(letters[pos]);
    if (!found(name)) {
      sound = false;
      continue;
    }
    // For "-o=FILE", the '=' is skipped and the value is "FILE"; for "-oFILE", it is the rest of
    // the word after the letter.
    const bool assigned = pos + 1 < letters.size() && letters[pos + 1] == U'=';
    if (find(name)->valueName) {
      // The rest of the word is the value; none left: the next word is.
      if (pos + 1 == letters.size()) break;
      values_[find(name)].push_back(utf8(letters.substr(assigned ? pos + 2 : pos + 1)));
      return sound;
    }
    // "-y=1": a switch given a value, which readValue names.
    if (assigned) break;
  }
  // Reached when the last letter takes a value (the next word becomes it) or ends the word, or
  // when a switch meets '='. An unknown last letter has no row, so readValue returns true and
  // soundness decides.
  return readValue(name, word, words, i) && sound;
}

std::string OptionWords::faultText() const {
  // A value fault hides any unknown names, and only the most recently recorded value fault is
  // reported.
  if (!valueFault_.empty()) return valueFault_;
  if (unknown_.size() == 1) return "Unknown option '" + unknown_.front() + "'.";
  std::string text = "Unknown options: ";
  for (std::size_t k = 0; k < unknown_.size(); ++k) text += (k == 0 ? "" : ", ") + unknown_[k];
  return text + '.';
}

bool OptionWords::isSet(std::string_view longName) const {
  return std::any_of(given_.begin(), given_.end(),
                     [&](const OptionRow* o) { return o->longName == longName; });
}

std::string OptionWords::value(std::string_view longName) const {
  for (const auto& [option, values] : values_) {
    // Repeated options keep every value, and the last one given wins.
    if (option->longName == longName && !values.empty()) return values.back();
  }
  return {};
}

const OptionRow* OptionWords::find(std::string_view name) const {
  for (const OptionRow* o : options_) {
    if (name == o->longName || (*o->shortName && name == o->shortName)) return o;
  }
  return nullptr;
}

bool OptionWords::found(const std::string& name) {
  if (const OptionRow* o = find(name)) {
    given_.push_back(o);
    return true;
  }
  unknown_.push_back(name);
  return false;
}

bool OptionWords::readValue(const std::string& name, const std::string& word,
                            std::span<const std::string> words, std::size_t& i) {
  const OptionRow* option = find(name);
  if (!option) return true;
  const std::size_t assign = word.find('=');
  if (!option->valueName) {
    if (assign == std::string::npos) return true;
    valueFault_ = "Unexpected value after '" + word.substr(0, assign) + "'.";
    return false;
  }
  if (assign != std::string::npos) {
    values_[option].push_back(word.substr(assign + 1));
  } else if (i + 1 < words.size()) {
    // The next word is taken whatever it is, and i moves past it so it is not read again as an
    // option or positional.
    values_[option].push_back(words[++i]);
  } else {
    valueFault_ = "Missing value after '" + word + "'.";
    return false;
  }
  return true;
}

}  // namespace mv4700::cli
