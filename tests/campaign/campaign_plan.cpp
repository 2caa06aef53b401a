/*
 * Draws each campaign step's plan: one command and one fault chosen to matter to it, for the
 * serial link or for USB. drawStep seeds its generators from the campaign seed and the step
 * number, so a step replays the same draws. It first decides the link, then calls drawPlan or
 * drawUsbPlan, each of which picks a command from a weighted table and a fault family by a 0–9
 * roll. The family helpers build a Fault from emulator lines, HID settings or a hangup time, and
 * may widen the command's time bound through extraSeconds.
 */
#include "tests/campaign/campaign_plan.h"

#include "tests/campaign/campaign_bench_job.h"

#include <array>

namespace mv4700::testing {

namespace {

// Both ends are included, so uniform(random, 0, 3) gives four cases, 0 to 3.
int uniform(std::mt19937& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

QByteArray number(int n) {
  return QByteArray::number(n);
}

// A fault whose switch is a line "NAME VALUE", cleared with "NAME off".
Fault switched(const QString& row, const QByteArray& name, const QByteArray& value = "on") {
  // switched("drop", "drop", "0.002:17") gives the on line "drop 0.002:17" and the off line "drop
  // off"; with the default value a bare switch reads "silent on".
  return {row, {name + ' ' + value}, {name + " off"}};
}

// The identify waits 0.2 s at each of four speeds, a settings reply 1 s, the
// version read 0.5 s, the loader's ready byte 6 s.
Fault timingFault(std::mt19937& random) {
  // Measured against the waits above: a 0.12 s reply delay stays under the 0.2 s identify wait and
  // 0.3 s goes past it; a 5.5 s boot stays inside the 6 s ready-byte wait and 6.5 s goes past it.
  // Clearing sets the boot back to 1.2 s, the value startReader gives every reader. The last field
  // widens the command's bound.
  switch (uniform(random, 0, 3)) {
    case 0:
      return {"reply-delay inside", {"reply-delay 0.12"}, {"reply-delay 0"}, -1, 4};
    case 1:
      return {"reply-delay outside", {"reply-delay 0.3"}, {"reply-delay 0"}, -1, 4};
    case 2:
      return {"slow boot inside", {"boot-seconds 5.5"}, {"boot-seconds 1.2"}, -1, 5};
    default:
      return {"slow boot outside", {"boot-seconds 6.5"}, {"boot-seconds 1.2"}, -1, 6};
  }
}

Fault lineFault(std::mt19937& random) {
  // The seed is drawn before the case, so every line fault takes two draws from the generator
  // whether or not it uses the seed.
  const QByteArray seed = number(uniform(random, 1, 1000000));
  switch (uniform(random, 0, 4)) {
    case 0:
      return switched("bit-errors", "bit-errors", "0.002:" + seed);
    case 1:
      return switched("drop", "drop", "0.002:" + seed);
    case 2:
      return switched("leading", "leading", "00");
    case 3:
      return switched("adapter-latency", "adapter-latency", "16");
    default:
      return switched("power-glitch", "power-glitch");
  }
}

Fault readerFault(std::mt19937& random) {
  switch (uniform(random, 0, 3)) {
    case 0:
      return switched("silent", "silent");
    case 1:
      return switched("noisy", "noisy");
    case 2:
      return switched("extra", "extra", "0D");
    default:
      return switched("wrong-identify", "wrong-identify");
  }
}

Fault loaderFault(std::mt19937& random, int frames) {
  // The frame runs from 0 to frames inclusive and is drawn for every case, used or not.
  const QByteArray frame = number(uniform(random, 0, frames));
  switch (uniform(random, 0, 4)) {
    case 0:
      return switched("loader-stall", "loader-stall", frame);
    case 1:
      return switched("loader-refuse", "loader-refuse", frame);
    case 2: {
      static const std::array<const char*, 5> steps{"ready", "update", "length", "speed", "end"};
      // One random byte as two hex digits, so a draw of 63 with the step "speed" gives the line
      // "loader-answer speed:3f".
      const QByteArray byte = QByteArray(1, static_cast<char>(uniform(random, 0, 255))).toHex();
      return switched("loader-answer", "loader-answer",
                      QByteArray(steps[uniform(random, 0, 4)]) + ':' + byte);
    }
    case 3: {
      Fault f = switched("loader-unplug", "loader-unplug", frame);
      // After "loader-unplug off" the reader is also plugged back in, so the fault-free check that
      // follows can reach it.
      f.off << "replug";
      return f;
    }
    default:
      return switched("loader-forget", "loader-forget");
  }
}

Fault hangup(std::mt19937& random, double within) {
  // No on lines: the run sends "hangup" once its elapsed time reaches hangupAfter, drawn from [0,
  // within), and replug is among the off lines.
  return {"hangup", {}, {"replug"}, std::uniform_real_distribution<double>(0, within)(random), 0};
}

// USB: how many output reports a fault-free run of the command sends (a
// 300-byte image goes in 52 data reports of six bytes).
int usbReports(Command command) {
  switch (command) {
    case Command::Write:
      return 8;
    case Command::Reset:
    case Command::Version:
      return 4;
    case Command::Read:
      return 2;
    case Command::Flash:
    case Command::Rescue:
      return 59;
    case Command::Test:
      return 1;
  }
  // Only reached for a value outside the enum.
  return 1;
}

constexpr int kUsbDataReports = 52;

// What a USB device or its driver can do wrong. A reply later than the read's
// 1 s time-out is left queued for the next read; with the queued reports kept
// across a close it is still there after the next open.
Fault hidFault(std::mt19937& random, Command command) {
  Fault f{"usb ", {}, {}};
  switch (uniform(random, 0, 4)) {
    case 0:
      f.name += "hid-refuse";
      f.hid.refuseOutputReport = uniform(random, 1, usbReports(command));
      break;
    case 1:
      f.name += "latency inside";
      f.hid.replyLatency = 0.95;
      // Each output report may wait 0.95 s for its reply, which is still under the read's 1 s
      // time-out, so the bound grows by 0.95 s a report; for a write that is 8 × 0.95 = 7.6 s.
      f.extraSeconds = 0.95 * usbReports(command);
      break;
    case 2:
      f.name += "latency outside";
      f.hid.replyLatency = 1.05;
      // At 1.05 s each reply misses the time-out; a write adds 8 × 1.05 = 8.4 s to its bound.
      f.extraSeconds = 1.05 * usbReports(command);
      break;
    case 3:
      f.name += "kept late replies";
      f.hid.keepQueuedReports = true;
      f.hid.replyLatency = 1.05;
      f.extraSeconds = 1.05 * usbReports(command);
      break;
    default:
      f.name += "new node";
      f.hid.newNodeOnRestart = true;
      break;
  }
  return f;
}

Fault usbReaderFault(std::mt19937& random) {
  switch (uniform(random, 0, 2)) {
    case 0:
      return switched("usb silent", "silent");
    case 1:
      return switched("usb noisy", "noisy");
    default:
      return switched("usb wrong-identify", "wrong-identify");
  }
}

}  // namespace

QString commandName(Command command) {
  switch (command) {
    case Command::Write:
      return "write";
    case Command::Read:
      return "read -o";
    case Command::Reset:
      return "reset";
    case Command::Version:
      return "version";
    case Command::Flash:
      return "flash";
    case Command::Rescue:
      return "rescue";
    case Command::Test:
      return "test";
  }
  return {};
}

Plan drawPlan(std::mt19937& random, int imageFrames) {
  // Settings commands are cheap; an update costs a reboot and its check.
  static const std::array<Command, 12> commands{Command::Write,   Command::Write, Command::Read,
                                                Command::Read,    Command::Reset, Command::Version,
                                                Command::Version, Command::Flash, Command::Flash,
                                                Command::Rescue,  Command::Test,  Command::Write};
  Plan plan;
  // Entries repeat to weight the draw: Write fills 3 of the 12 slots; Read, Version and Flash fill
  // 2 each; Reset, Rescue and Test fill 1 each.
  plan.command = commands[uniform(random, 0, commands.size() - 1)];
  plan.count = uniform(random, 1, 3);
  const bool loader = plan.command == Command::Flash || plan.command == Command::Rescue;
  // Each kind has a one-in-ten chance: 0–1 give no fault, 2–3 a line fault, 4–5 a loader fault for
  // Flash or Rescue and a reader fault for other commands, 6–7 a timing fault. Kind 8 is a reader
  // fault for other commands and a hangup for Flash or Rescue, and 9 is always a hangup.
  const int kind = uniform(random, 0, 9);
  if (kind <= 1) {
    plan.fault = {"none", {}, {}};
  } else if (kind <= 3) {
    plan.fault = lineFault(random);
  } else if (kind <= 5 && loader) {
    plan.fault = loaderFault(random, imageFrames);
  } else if (kind <= 5) {
    plan.fault = readerFault(random);
  } else if (kind <= 7) {
    plan.fault = timingFault(random);
  } else if (kind == 8 && !loader) {
    plan.fault = readerFault(random);
  } else {
    // A loader command is cut within its first 3 s, any other within 0.6 s.
    plan.fault = hangup(random, loader ? 3.0 : 0.6);
  }
  return plan;
}

}  // namespace mv4700::testing

namespace mv4700::testing {

namespace {
// The same table as drawPlan's, so a USB step draws its command with the same weights.
const std::array<Command, 12>& commandWeights() {
  static const std::array<Command, 12> commands{Command::Write,   Command::Write, Command::Read,
                                                Command::Read,    Command::Reset, Command::Version,
                                                Command::Version, Command::Flash, Command::Flash,
                                                Command::Rescue,  Command::Test,  Command::Write};
  return commands;
}
}  // namespace

Plan drawUsbPlan(std::mt19937& random) {
  Plan plan;
  plan.usb = true;
  plan.command = commandWeights()[uniform(random, 0, commandWeights().size() - 1)];
  plan.count = uniform(random, 1, 3);
  const bool loader = plan.command == Command::Flash || plan.command == Command::Rescue;
  const int kind = uniform(random, 0, 9);
  // Kinds 0–1 give no fault, 2–4 a HID fault, 5–6 a loader fault for Flash or Rescue, up to 7 a
  // reader fault, and 8–9 an unplug part-way through.
  if (kind <= 1) {
    plan.fault = {"usb none", {}, {}};
  } else if (kind <= 4) {
    plan.fault = hidFault(random, plan.command);
  } else if (kind <= 6 && loader) {
    // The serial loader faults; a USB loader counts its data reports.
    plan.fault = loaderFault(random, kUsbDataReports);
    // The loader's fault row gets the same "usb " prefix as the other USB rows.
    plan.fault.name.prepend("usb ");
  } else if (kind <= 7) {
    plan.fault = usbReaderFault(random);
  } else {
    plan.fault = {"usb hangup", {}, {}};
    // The unplug comes after 1 to usbReports(command) output reports, so it always falls within a
    // fault-free run's own reports.
    plan.fault.unplugAfterReports = uniform(random, 1, usbReports(plan.command));
  }
  return plan;
}

StepDraw drawStep(unsigned seed, int step, int imageFrames, bool usbOnly) {
  std::seed_seq linkSeed{seed, static_cast<unsigned>(step), 1u};
  std::mt19937 linkRandom(linkSeed);
  // The link draw happens before usbOnly is tested, so with usbOnly a step uses the same generator
  // state, and draws the same USB plan, it would have drawn as a USB step anyway.
  if (uniform(linkRandom, 0, 3) == 0 || usbOnly) {
    const Plan plan = drawUsbPlan(linkRandom);
    return {plan, linkRandom};
  }
  // Serial steps use a generator without the third seed value, so adding the link draw did not
  // change what they draw.
  std::seed_seq stepSeed{seed, static_cast<unsigned>(step)};
  std::mt19937 random(stepSeed);
  Plan plan = drawPlan(random, imageFrames);
  std::seed_seq benchSeed{seed, static_cast<unsigned>(step), 2u};
  std::mt19937 benchRandom(benchSeed);
  // The bench coin comes from its own generator, so whether a step runs as a bench job never
  // changes its command or fault, and the step generator returned below keeps the state drawPlan
  // left.
  plan.bench = hasBenchJob(plan.command) && uniform(benchRandom, 0, 2) == 0;
  return {plan, random};
}

}  // namespace mv4700::testing
