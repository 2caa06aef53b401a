/*
 * Turns a fault named as text, with a text value, into settings on a ReaderModel, and lists every
 * switch with its value form and description. switchReaderFault checks the name against groups in
 * turn. The plain flags share a table of member pointers, and each other group parses its value
 * with the fault_values helpers. A value that does not parse returns badFaultValue's text, an
 * unmatched name returns unknownFault's, and success returns an empty string. For most switches
 * "off" puts back the cleared value: -1 counts, an empty byte list, or no loader answer.
 */
#include "sim/reader_faults.h"

#include <optional>
#include <utility>

#include "sim/fault_values.h"

namespace mv4700 {

namespace {

using Step = ReaderModel::LoaderStep;

// Reads one hex byte no larger than 0xFF, so the cast cannot cut it. An empty result from
// faultUnsigned is passed on as nothing.
std::optional<std::uint8_t> byteOf(std::string_view text) {
  const std::optional<unsigned long long> value = faultUnsigned(text, 16, 0xFF);
  return value ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*value)) : std::nullopt;
}

// Frame has no name here: loader-refuse sets that step together with its frame number.
std::optional<Step> stepOf(std::string_view name) {
  if (name == "ready") return Step::Ready;
  if (name == "update") return Step::Update;
  if (name == "length") return Step::Length;
  if (name == "speed") return Step::SpeedChange;
  if (name == "end") return Step::End;
  return std::nullopt;
}

}  // namespace

// Built once, on the first call. An empty valueName marks an on/off switch. switchReaderFault
// matches names separately, so a new switch must be added in both places.
const std::vector<FaultSwitch>& readerFaultSwitches() {
  static const std::vector<FaultSwitch> switches{
      {"silent", {}, "hears everything, answers nothing"},
      {"noisy", {}, "answers garbage (every answer byte inverted)"},
      {"wrong-identify", {}, "identifies as a \"4800\""},
      {"extra", "HEX", "sends these bytes after every answer"},
      {"leading", "HEX", "sends these bytes before every answer"},
      {"power-glitch", {}, "a stray 00 byte on the line each time the power comes back"},
      {"loader-greeting", "repeat|once",
       "the loader sends its ready byte every 100 ms until it hears the host, or once (default)"},
      {"start-in-loader", {}, "the program is gone: the reader restarts in its loader"},
      {"loader-forget",
       {},
       "the loader acknowledges every step as a sound one would, and stores nothing"},
      {"loader-stall", "N", "the loader hangs (hears, never answers) after N image frames"},
      {"loader-refuse", "N[:HEX]",
       "the loader refuses image frame N (from 0) with HEX (default 15) and gives up"},
      {"loader-answer", "STEP:HEX",
       "the loader answers HEX at STEP: ready, update, length, speed or end"},
      {"loader-unplug", "N", "the reader loses power after N image frames"},
      {"boot-seconds", "S", "seconds from the erase command until the loader is up (default 2)"},
  };
  return switches;
}

std::string switchReaderFault(ReaderModel& reader, std::string_view name, std::string_view value) {
  ReaderModel::Faults& f = reader.faults();
  const bool off = value == "off";
  // "off" counts as a plain value so that flags can be cleared, and off tells which way to set
  // them.
  const bool plainValue = value.empty() || value == "on" || off;
  using Flag = bool ReaderModel::Faults::*;
  // "noisy" maps to garble and "loader-forget" to forgetImage. The names differ from the field
  // names.
  static constexpr std::pair<std::string_view, Flag> kFlags[]{
      {"silent", &ReaderModel::Faults::silent},
      {"noisy", &ReaderModel::Faults::garble},
      {"wrong-identify", &ReaderModel::Faults::wrongIdentify},
      {"power-glitch", &ReaderModel::Faults::powerGlitch},
      {"loader-forget", &ReaderModel::Faults::forgetImage}};
  for (const auto& [flagName, flag] : kFlags) {
    if (name != flagName) continue;
    if (!plainValue) return badFaultValue(name, value);
    f.*flag = !off;
    return {};
  }
  if (name == "start-in-loader") {
    // Only switching on is accepted. startInLoader marks the program erased and powers the reader
    // up again, and no switch undoes that.
    if (!plainValue || off) return badFaultValue(name, value);
    reader.startInLoader();
    return {};
  }
  if (name == "loader-greeting") {
    // There is no "off" here; "once" is the default behaviour.
    if (value != "repeat" && value != "once") return badFaultValue(name, value);
    f.repeatGreeting = value == "repeat";
    return {};
  }
  if (name == "extra" || name == "leading") {
    const std::optional<Bytes> bytes = off ? Bytes() : faultHexBytes(value);
    if (!bytes) return badFaultValue(name, value);
    (name == "extra" ? f.extraBytes : f.leadingBytes) = *bytes;
    return {};
  }
  if (name == "loader-stall" || name == "loader-unplug") {
    // -1 disables the cutoff, since loaderCutOff acts only on counts >= 0. For example,
    // "loader-stall 3" makes the loader stop answering once loaderFrames_ reaches 3.
    const std::optional<int> n = off ? std::optional<int>(-1) : faultCount(value);
    if (!n) return badFaultValue(name, value);
    (name == "loader-stall" ? f.silentAfterLoaderFrames : f.unplugAfterLoaderFrames) = *n;
    return {};
  }
  // Both switches fill the single loaderAnswer slot. Setting one replaces the other, and "off" for
  // either one clears it.
  if (name == "loader-refuse" || name == "loader-answer") {
    if (off) {
      f.loaderAnswer.reset();
      return {};
    }
    const std::vector<std::string_view> parts = colonParts(value);
    if (parts.size() > 2) return badFaultValue(name, value);
    // Without ":HEX", loader-refuse falls back to kRefused (0x15), while loader-answer must have
    // it. So "loader-refuse 4" refuses frame 4 with 0x15, and "loader-answer end" is refused.
    const std::optional<std::uint8_t> byte = parts.size() == 2 ? byteOf(parts[1])
                                             : name == "loader-refuse"
                                                 ? std::optional(ReaderModel::kRefused)
                                                 : std::nullopt;
    if (!byte) return badFaultValue(name, value);
    if (name == "loader-refuse") {
      // The part before the colon is the frame index, counted from 0.
      const std::optional<int> frame = faultCount(parts[0]);
      if (!frame) return badFaultValue(name, value);
      f.loaderAnswer = ReaderModel::LoaderAnswer{Step::Frame, *byte, *frame};
    } else {
      const std::optional<Step> step = stepOf(parts[0]);
      if (!step) return badFaultValue(name, value);
      f.loaderAnswer = ReaderModel::LoaderAnswer{*step, *byte};
    }
    return {};
  }
  if (name == "boot-seconds") {
    const std::optional<double> seconds = faultNumber(value);
    // Zero is allowed, which brings the loader up at the very next timer check.
    if (!seconds || *seconds < 0) return badFaultValue(name, value);
    reader.setRebootSeconds(*seconds);
    return {};
  }
  // A name that matches no group ends here.
  return unknownFault(name);
}

}  // namespace mv4700
