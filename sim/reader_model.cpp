/*
 * Emulates the reader's program side and the mode machine it shares with the loader. Serial bytes
 * and HID reports pass through per-link CommandFramers, and execute builds answers. answer()
 * applies the output faults and queues the result as serial bursts or 8-byte report chunks. The
 * mode goes from Program to Rebooting on erase, then to Loader, and goes to Unplugged on power
 * loss. Timers are not scheduled: runTimers fires them lazily from each public accessor.
 * eventTime_ overrides the clock for a while, so answers carry the moment of the event rather than
 * the time of the poll.
 */
#include "sim/reader_model.h"

#include <algorithm>
#include <utility>

#include "firmware/erase_command.h"
#include "sim/button_text.h"

namespace mv4700 {

namespace {

constexpr double kGreetingRepeatSeconds = 0.1;

// The whole erase command is one shape, so every framer recognises it at its full length.
CommandFramer::Shape eraseShape() {
  return {Bytes(kEraseCommand.begin(), kEraseCommand.end()), int(kEraseCommand.size())};
}

// Each shape is leading bytes plus a total length. For example, 1B 1D 00 10 1F begins a 36-byte
// command, and execute copies its bytes 5..35 into the store.
std::vector<CommandFramer::Shape> programShapes() {
  return {{{0x1B, 0x00}, 2},
          {{0x1B, 0x01}, 2},
          {{0x1B, 0x1C, 0x00, 0x10, 0x1F}, 5},
          {{0x1B, 0x1D, 0x00, 0x10, 0x1F}, 36},
          {{0x1B, 0x21, 0x01, 0xFF}, 4},
          eraseShape()};
}

// The loader knows only identify, the three-byte 1B A8 update request and erase.
// loaderSerialCommand tells them apart by size and by bytes.
std::vector<CommandFramer::Shape> loaderShapes() {
  return {{{0x1B, 0x00}, 2}, {{0x1B, 0xA8}, 3}, eraseShape()};
}

// A command's answer: its leading bytes, then a length byte and a text.
Bytes withText(Bytes head, std::span<const std::uint8_t> text) {
  // The length is a single byte, which is why execute caps the version text at 255.
  head.push_back(static_cast<std::uint8_t>(text.size()));
  head.insert(head.end(), text.begin(), text.end());
  return head;
}

}  // namespace

// Separate framers keep a half-collected serial command apart from a USB one.
ReaderModel::ReaderModel(Kind kind, Clock& clock)
    : kind_(kind),
      clock_(clock),
      versionText_(
          utf8ToLatin1(kind == Kind::New ? "4700-01 Firmware V2.10" : "TQ-4700 Firmware V1.30")),
      serialFramer_(programShapes()),
      usbFramer_(programShapes()),
      loaderFramer_(loaderShapes()) {}

double ReaderModel::now() {
  return eventTime_ ? *eventTime_ : clock_.seconds();
}

// The clock is set to rebootEnds_ during startLoader. The ready byte then carries the moment the
// loader came up, even when this check runs later.
void ReaderModel::runTimers() {
  if (mode_ == Mode::Rebooting && now() >= rebootEnds_) {
    // The loader greets the line the moment it is up, whenever we notice.
    const std::optional<double> event = std::exchange(eventTime_, rebootEnds_);
    startLoader();
    eventTime_ = event;
  }
  if (mode_ == Mode::Loader && selfRestartAt_ && now() >= *selfRestartAt_) {
    selfRestartAt_.reset();
    leaveLoader();
  }
  // Catches up every missed greeting, each at its own due time. First due at t and checked at
  // t+0.35, it sends at t, t+0.1, t+0.2 and t+0.3, leaving t+0.4 due. Incoming loader traffic
  // clears greetAgainAt_, which stops the loop.
  while (mode_ == Mode::Loader && greetAgainAt_ && now() >= *greetAgainAt_) {
    const std::optional<double> event = std::exchange(eventTime_, *greetAgainAt_);
    *greetAgainAt_ += kGreetingRepeatSeconds;
    answer(Link::Serial, {kAck});
    eventTime_ = event;
  }
}

std::optional<double> ReaderModel::nextTimerAt() const {
  if (mode_ == Mode::Rebooting) return rebootEnds_;
  if (mode_ == Mode::Loader && selfRestartAt_) return selfRestartAt_;
  if (mode_ == Mode::Loader && greetAgainAt_) return greetAgainAt_;
  return std::nullopt;
}

ReaderModel::Mode ReaderModel::mode() {
  runTimers();
  return mode_;
}

// Timers run first, so a finished reboot has already switched to the loader's speed.
int ReaderModel::serialBaud() {
  runTimers();
  return mode_ == Mode::Loader ? loaderBaud_ : programBaud_;
}

// A speed with no baud code is ignored, and the store and programBaud_ stay as they were.
void ReaderModel::setSerialBaud(int baud) {
  const int code = ReaderSettings::codeOfBaud(baud);
  if (code < 0) return;
  settings_.set(ReaderSettings::kBaud, static_cast<std::uint8_t>(code));
  programBaud_ = baud;
}

void ReaderModel::answer(Link link, Bytes bytes) {
  if (faults_.silent) return;
  // The inversion comes before the leading and extra bytes are added, so those bytes go out as
  // set.
  if (faults_.garble)
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(~b);
  bytes.insert(bytes.begin(), faults_.leadingBytes.begin(), faults_.leadingBytes.end());
  bytes.insert(bytes.end(), faults_.extraBytes.begin(), faults_.extraBytes.end());
  if (link == Link::Serial) {
    serialOut_.push_back({serialBaud(), std::move(bytes), now()});
    return;
  }
  // Byte 0 of each report stays 0 as the report id, and a short last chunk is padded with zeros. A
  // 12-byte answer gives two reports; an empty one gives none.
  for (std::size_t at = 0; at < bytes.size(); at += 8) {
    HidReport report{};
    const std::size_t n = std::min<std::size_t>(8, bytes.size() - at);
    std::copy_n(bytes.begin() + at, n, report.begin() + 1);
    reportsOut_.push_back(report);
  }
}

void ReaderModel::execute(Link link, const Bytes& command) {
  switch (command[1]) {
    case 0x00: {  // identify: length and model text
      std::string text = kind_ == Kind::New ? "4700I01" : "TQ-4700";
      // Both identify texts contain "4700", so find always succeeds.
      if (faults_.wrongIdentify) text.replace(text.find("4700"), 4, "4800");
      answer(link, withText({0x1B, 0x00}, bytesOf(text)));
      break;
    }
    case 0x01: {
      const std::size_t length = std::min<std::size_t>(versionText_.size(), 255);
      answer(link, withText({0x1B, 0x01}, std::span(versionText_).first(length)));
      break;
    }
    case 0x1C: {
      Bytes reply{0x1B, 0x1C, 0x00, 0x10, 0x1F};
      const Bytes store = settings_.toBytes();
      reply.insert(reply.end(), store.begin(), store.end());
      answer(link, std::move(reply));
      break;
    }
    case 0x1D: {
      // The acknowledgement still leaves at the old speed; a new baud code
      // takes effect for what follows.
      answer(link, {0x1B, 0x1D, 0x00, 0x10, 0x01, 0xAA});
      // The baud code takes effect only when baudOfCode gives a non-zero speed. Otherwise the old
      // speed stays.
      std::copy(command.begin() + 5, command.end(), settings_.bytes().begin());
      const int baud = ReaderSettings::baudOfCode(settings_.at(ReaderSettings::kBaud));
      if (baud) programBaud_ = baud;
      break;
    }
    case 0x21:
      answer(link, command);
      settings_ = ReaderSettings();
      // A reset restores the default store and the speed of baud code 0.
      programBaud_ = ReaderSettings::baudOfCode(0);
      break;
    default:  // the erase command; the old reader has no loader to go to
      // The old reader stays in Program mode and sends nothing back.
      if (kind_ == Kind::New) startReboot();
      break;
  }
}

void ReaderModel::receiveSerial(std::span<const std::uint8_t> bytes, int lineBaud,
                                std::optional<double> heardAt) {
  // The outer event time is saved and restored, so nested handling keeps its own. Without heardAt,
  // eventTime_ is empty and now() reads the clock.
  const std::optional<double> event = std::exchange(eventTime_, heardAt);
  receiveSerialNow(bytes, lineBaud);
  eventTime_ = event;
}

void ReaderModel::receiveSerialNow(std::span<const std::uint8_t> bytes, int lineBaud) {
  runTimers();
  for (const std::uint8_t byte : bytes) {
    // Checked for each byte because a command may erase or cut power partway through a burst. The
    // bytes after that point go unheard.
    if (mode_ == Mode::Rebooting || mode_ == Mode::Unplugged) return;
    // The speed is read for each byte because an answer can change it mid-burst. After the loader
    // acknowledges an update at 9600, the rest of that burst no longer matches the new speed and
    // is lost.
    if (lineBaud != serialBaud()) {
      // A frame at the wrong speed: the UART flags it and the byte is lost.
      // The program's command framing has no time-out and no resync on such
      // an error, so a command it was collecting stays pending until bytes
      // it can frame complete it or break it off. The loader drops its frame.
      loaderFramer_.reset();
      pendingFrameByte_ = false;
      continue;
    }
    if (mode_ == Mode::Loader)
      loaderSerialByte(byte);
    else if (serialFramer_.push(byte))
      execute(Link::Serial, serialFramer_.command());
  }
}

// Swapping hands over the queue and leaves it empty.
std::vector<SerialBurst> ReaderModel::takeSerialOutput() {
  runTimers();
  std::vector<SerialBurst> out;
  out.swap(serialOut_);
  return out;
}

bool ReaderModel::usbPresent() {
  runTimers();
  // The old reader never appears on USB, and neither reader does while rebooting or unplugged.
  return kind_ == Kind::New && (mode_ == Mode::Program || mode_ == Mode::Loader);
}

void ReaderModel::receiveReport(const HidReport& report) {
  if (!usbPresent()) return;
  if (mode_ == Mode::Loader) {
    loaderReport(report);
    return;
  }
  // Stops once a command leaves Program mode, such as erase. The report's remaining bytes are
  // dropped.
  for (int i = 1; i < 9 && mode_ == Mode::Program; ++i)
    if (usbFramer_.push(report[i])) execute(Link::Usb, usbFramer_.command());
}

std::optional<HidReport> ReaderModel::takeReport() {
  if (!usbPresent() || reportsOut_.empty()) return std::nullopt;
  HidReport report = reportsOut_.front();
  reportsOut_.pop_front();
  return report;
}

// Complete means the USB image arrived in full. Unless self-restart fires first, the program
// starts only when the host lets go.
void ReaderModel::usbReleased() {
  runTimers();
  if (mode_ == Mode::Loader && loaderState_ == LoaderState::Complete) leaveLoader();
}

Bytes ReaderModel::touchText() const {
  return buttonTouchText(settings_, buttonId_);
}

Bytes ReaderModel::removeText() const {
  return buttonRemoveText(settings_);
}

void ReaderModel::touch() {
  if (mode() == Mode::Program) serialOut_.push_back({programBaud_, touchText(), now()});
}

void ReaderModel::remove() {
  // An empty removal text sends nothing.
  if (mode() == Mode::Program && !removeText().empty())
    serialOut_.push_back({programBaud_, removeText(), now()});
}

void ReaderModel::unplug() {
  mode_ = Mode::Unplugged;
  greetAgainAt_.reset();
  ++restarts_;
  reportsOut_.clear();  // what was on the wire already stays sent
}

void ReaderModel::replug() {
  if (mode_ != Mode::Unplugged) return;
  // The line is low for a moment while the reader's UART starts.
  if (faults_.powerGlitch)
    serialOut_.push_back({programErased_ ? kLoaderBaud : programBaud_, {0x00}, now()});
  if (programErased_)
    startLoader();
  else
    startProgram();
}

void ReaderModel::startInLoader() {
  programErased_ = true;
  // Going through Unplugged lets replug carry out the power-up.
  if (mode_ == Mode::Unplugged) return;  // it will, once the power is back
  mode_ = Mode::Unplugged;
  replug();
}

void ReaderModel::startReboot() {
  mode_ = Mode::Rebooting;
  ++restarts_;
  // The erase happens at once, so losing power during the reboot also leads to the loader.
  programErased_ = true;
  rebootEnds_ = now() + rebootSeconds_;
  reportsOut_.clear();
}

void ReaderModel::startLoader() {
  mode_ = Mode::Loader;
  loaderAbort();
  usbEraseHalf_ = false;
  // Sent through sendLoaderAnswer, so a Ready fault can replace the greeting. At Ready a refusal
  // does not abort the loader.
  sendLoaderAnswer(Link::Serial, LoaderStep::Ready, {kAck});
  if (faults_.repeatGreeting) greetAgainAt_ = now() + kGreetingRepeatSeconds;
}

void ReaderModel::startProgram() {
  mode_ = Mode::Program;
  greetAgainAt_.reset();
  selfRestartAt_.reset();
  ++restarts_;
  programErased_ = false;
  // The framers are cleared so bytes from before the restart cannot complete a command.
  serialFramer_.reset();
  usbFramer_.reset();
  reportsOut_.clear();
}

}  // namespace mv4700
