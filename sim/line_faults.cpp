/*
 * Lists the line fault switches and applies one by name to a wire model, returning a refusal text
 * or an empty one.
 */
#include "sim/line_faults.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "sim/fault_values.h"

namespace mv4700 {

namespace {

using Rate = std::pair<double, std::optional<std::uint32_t>>;

// "RATE[:SEED]": a share from 0 to 1 and an optional seed for the errors.
std::optional<Rate> rateOf(std::string_view text) {
  // The first part always exists, as colonParts returns at least one; "0.5:7" gives rate 0.5 and
  // seed 7.
  const std::vector<std::string_view> parts = colonParts(text);
  const std::optional<double> rate = faultNumber(parts[0]);
  // More than one colon is refused, as is a rate outside 0 to 1.
  if (!rate || *rate < 0 || *rate > 1 || parts.size() > 2) return std::nullopt;
  if (parts.size() == 1) return Rate{*rate, std::nullopt};
  // Seed is a base-10 number that fits 32 bits unsigned.
  const std::optional<unsigned long long> seed = faultUnsigned(parts[1], 10, UINT32_MAX);
  if (!seed) return std::nullopt;
  return Rate{*rate, static_cast<std::uint32_t>(*seed)};
}

}  // namespace

const std::vector<FaultSwitch>& lineFaultSwitches() {
  static const std::vector<FaultSwitch> switches{
      {"wrong-speed-garbage",
       {},
       "a byte at another speed than its receiver's arrives as what that UART makes of it (a "
       "missing stop bit reads as 00 at the tool), not as nothing; needs --wire-time"},
      {"bit-errors", "RATE[:SEED]", "flips one bit in this share of the bytes (0 to 1), both ways"},
      {"drop", "RATE[:SEED]", "loses this share of the bytes (0 to 1), both ways"},
      {"adapter-latency", "MS",
       "hands bytes to the tool in packets, as a USB-serial adapter with this latency timer"},
  };
  return switches;
}

std::string switchLineFault(WireModel& line, std::string_view name, std::string_view value) {
  LineFaults& f = line.faults();
  const bool off = value == "off";
  if (name == "wrong-speed-garbage") {
    // An empty value and "on" both switch it on; any other text except "off" is refused.
    if (!value.empty() && value != "on" && !off) return badFaultValue(name, value);
    f.wrongSpeedGarbage = !off;
    return {};
  }
  if (name == "bit-errors" || name == "drop") {
    // "off" sets the rate to 0 and gives no seed, so the stored seed stays as it was.
    const std::optional<Rate> rate = off ? Rate{0.0, std::nullopt} : rateOf(value);
    if (!rate) return badFaultValue(name, value);
    (name == "drop" ? f.dropRate : f.bitErrorRate) = rate->first;
    if (rate->second) f.seed = *rate->second;
    // Runs after every accepted change, "off" included.
    line.reseed();
    return {};
  }
  if (name == "adapter-latency") {
    // Accepts 0 to 1000 milliseconds and hands the latency on in seconds.
    const std::optional<double> ms = off ? 0.0 : faultNumber(value);
    if (!ms || *ms < 0 || *ms > 1000) return badFaultValue(name, value);
    line.setAdapterLatency(*ms / 1000);
    return {};
  }
  // A name that is none of the four switches is refused.
  return unknownFault(name);
}

}  // namespace mv4700
