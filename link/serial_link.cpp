/*
 * Finds a 4700 reader on a serial port and collects its replies. A search sends the two-byte
 * identify to each COM slot at each allowed speed, or only to the named port or only at the fixed
 * speed. It keeps the first slot whose reply carries the model text and sets comPort, baudIndex,
 * foundPath and the shared newModel flag. When nothing answers and clearLineOnMiss is set,
 * clearLine pads every slot with filler and the search runs once more. Comwait, Comread and
 * Comreply then fill rxBytes under different waiting rules.
 */
#include "link/serial_link.h"

#include <algorithm>
#include <string_view>

#include "link/permission_hint.h"
#include "link/serial_failures.h"
#include "seams/clock.h"
#include "seams/number_text.h"
#include "seams/status_box.h"
#include "settings/code_tables.h"
#include "settings/settings_image.h"

namespace mv4700 {

namespace {

constexpr int kIdentifyReplyLength = 10;
constexpr float kIdentifyTimeout = 0.2f;
constexpr double kComreadWait = 0.5;
constexpr std::string_view kModelText = "4700";

// True when the four characters "4700" start at offset first. The size check keeps the comparison
// inside bytes.
bool holds4700At(const Bytes& bytes, std::size_t first) {
  return bytes.size() >= first + kModelText.size() &&
         std::equal(kModelText.begin(), kModelText.end(), bytes.begin() + first);
}

}  // namespace

std::string serialSettingsText(const std::string& baud) {
  // No parity, 8 data bits and 1 stop bit: "9600" gives "9600,n,8,1", which parseLineSettingsText
  // accepts.
  return baud + ",n,8,1";
}

std::string baudText(int baudCode) {
  return baudTable()[baudCode];
}

void SerialLink::closePort() {
  if (port_.portOpen()) port_.setPortOpen(false);
}

void SerialLink::sendTxBytes() {
  port_.output(txBytes);
}

void SerialLink::prepareIdentify() {
  txBytes = {0x1B, 0x00};
  // The expected model text sits at offsets 3 to 6, the span identifyOn compares a new model's
  // reply against.
  modelId.fill(0);
  std::copy(kModelText.begin(), kModelText.end(), modelId.begin() + 3);
}

void SerialLink::Comsearch() {
  closePort();
  // With the serial search turned off, the port is left closed and comPort is 0, with no status
  // line.
  if (!shared_.serialSearch) {
    comPort = 0;
    return;
  }
  status_.refreshAll();
  if (!namedPort.empty()) return searchNamedPort();
  status_.printLine("Searching COM 1~16 for 4700... ");
  status_.refresh();

  prepareIdentify();
  deniedPort_.clear();
  comPort = 0;
  foundPath.clear();

  searchAllSpeeds();
  // The second pass runs only after a full miss, once clearLine has let a reader stuck mid-command
  // finish it.
  if (comPort == 0 && clearLineOnMiss) {
    clearLine();
    searchAllSpeeds();
  }

  if (comPort == 0) {
    status_.printLine("Can not find 4700 at com 1~16 with all baud rate!");
    if (!deniedPort_.empty()) status_.printLine(serialPermissionHint(deniedPort_));
  } else {
    const std::string found =
        shared_.newModel ? "Found NEW 4700-01 RS232 at com: " : "Found 4700 RS232 at com: ";
    status_.printLine(found + signedNumberText(comPort) + " Baud: " + baudText(baudIndex));
    // The path is read while the answering port is still open.
    foundPath = port_.openPath();
  }
  status_.refresh();
}

std::string SerialLink::searchedSpeeds() const {
  return fixedBaudCode ? baudText(*fixedBaudCode) + " baud" : "all speeds";
}

std::string SerialLink::unopenedLine(int failure) const {
  if (failure == serial_failure::kDeviceNotFound)
    return "Can not open " + namedPort + ": no such device" + signedNumberText(failure);
  if (failure == serial_failure::kPermission)
    return "Can not open " + namedPort + ": access refused, or held by another program" +
           signedNumberText(failure);
  return {};
}

void SerialLink::searchNamedPort() {
  status_.printLine("Searching " + namedPort + " for 4700 at " + searchedSpeeds() + "... ");
  status_.refresh();

  prepareIdentify();
  deniedPort_.clear();
  comPort = 0;
  foundPath.clear();
  std::string unopened = probeNamedPort();
  // A retry happens only when the port opened but stayed silent. A port that could not be opened
  // would fail the same way again.
  if (comPort == 0 && unopened.empty() && clearLineOnMiss) {
    clearLine();
    unopened = probeNamedPort();
  }

  if (comPort != 0) {
    const std::string found =
        shared_.newModel ? "Found NEW 4700-01 RS232 at " : "Found 4700 RS232 at ";
    status_.printLine(found + namedPort + " Baud: " + baudText(baudIndex));
    foundPath = port_.openPath();
  } else if (!unopened.empty()) {
    status_.printLine(unopened);
    if (!deniedPort_.empty()) status_.printLine(serialPermissionHint(deniedPort_));
  } else {
    status_.printLine("Can not find 4700 on " + namedPort + " at " + searchedSpeeds() + "!");
  }
  status_.refresh();
}

std::string SerialLink::probeNamedPort() {
  const SlotProbe answer = probeSlot(1);
  // Slot 1 stands for the named port, so comPort 1 means found.
  if (answer.baudCode) comPort = 1;
  return unopenedLine(answer.failure);
}

SerialLink::SlotProbe SerialLink::probeSlot(int port) {
  SlotProbe answer;
  for (int code : kUsedBaudCodes) {
    if (fixedBaudCode && code != *fixedBaudCode) continue;
    port_.clearError();
    if (probe(port, code)) {
      answer.baudCode = code;
      return answer;
    }
    const int failure = port_.lastError();
    // Not found, permission and open failures end the slot at once, since another speed cannot
    // help. Silence or other errors move on to the next speed.
    if (failure == serial_failure::kDeviceNotFound || failure == serial_failure::kPermission ||
        failure == serial_failure::kOpen) {
      answer.failure = failure;
      answer.denied = port_.lastOpenDenied();
      return answer;
    }
  }
  return answer;
}

void SerialLink::searchAllSpeeds() {
  for (int code : kUsedBaudCodes) {
    if (fixedBaudCode && code != *fixedBaudCode) continue;
    // After a success baudIndex holds the answering speed. After a full miss it holds the last
    // speed tried.
    baudIndex = code;
    Loopcom();
    if (comPort != 0) return;
  }
}

void SerialLink::clearLine() {
  // The longest command is the settings image: it can miss all but its first byte.
  const Bytes filler(kSettingsImageSize - 1, 0);
  for (int code : kUsedBaudCodes) {
    if (fixedBaudCode && code != *fixedBaudCode) continue;
    baudIndex = code;
    closePort();
    applyBaud();
    // Every code the search uses names a speed; the slowest waits longest.
    const int baud = parseInt(baudText(code)).value_or(9600);
    for (int port = 1; port <= kComSlots; ++port) {
      port_.setCommPort(port);
      port_.setPortOpen(true);
      // A slot that cannot be opened is skipped without stopping the pass.
      if (!port_.portOpen()) continue;
      // The filler must be on the wire before the port changes speed: it
      // gets its wire time and the identify's time-out, what a reader is
      // given to take two bytes and answer. What the reader says to a
      // command it completed is dropped when the search opens the port again.
      port_.output(filler);
      clock_.sleepUntil(clock_.seconds() + static_cast<double>(filler.size()) * 10.0 / baud +
                        kIdentifyTimeout);
      port_.setPortOpen(false);
    }
  }
}

void SerialLink::applyBaud() {
  // Port failures (absent, busy) are recorded by the service and never stop the pass.
  port_.setSettings(serialSettingsText(baudText(baudIndex)));
  port_.setInputMode(1);
}

void SerialLink::Loopcom() {
  closePort();
  applyBaud();
  comPort = 0;
  // The first slot that answers wins, and its port stays open for the command that follows.
  for (int port = 1; port <= kComSlots; ++port) {
    if (identifyOn(port)) {
      comPort = port;
      return;
    }
  }
}

bool SerialLink::probe(int port, int baudCode) {
  closePort();
  prepareIdentify();
  baudIndex = baudCode;
  applyBaud();
  return identifyOn(port);
}

bool SerialLink::identifyOn(int port) {
  port_.setCommPort(port);
  port_.clearInBuffer();
  port_.clearOutBuffer();
  port_.setPortOpen(true);
  if (!port_.portOpen()) {
    // Later opens of other slots may succeed, so keep the refusal now.
    const std::string denied = port_.lastOpenDenied();
    if (!denied.empty()) deniedPort_ = denied;
    return false;
  }

  sendTxBytes();
  Comwait(kIdentifyReplyLength, kIdentifyTimeout);
  // A new model echoes the model text at offsets 3 to 6 of its reply. An old one carries it at
  // offsets 6 to 9, checked next. Both checks need a complete reply (rxDone 1).
  if (rxDone == 1 && rxBytes.size() >= 7 &&
      std::equal(modelId.begin() + 3, modelId.begin() + 7, rxBytes.begin() + 3)) {
    shared_.newModel = true;
    return true;
  }
  if (rxDone == 1 && holds4700At(rxBytes, 6)) {
    shared_.newModel = false;
    return true;
  }
  // Only a failed identify closes the port. A success leaves it open.
  port_.setPortOpen(false);
  return false;
}

void SerialLink::Comwait(std::int16_t n, float seconds) {
  // Emptied, not freed: its room takes the next reply (see takeExactly).
  rxBytes.clear();
  rxDone = 0;
  const double start = clock_.seconds();
  double waited = 0;
  do {
    // Each pass gives takeExactly the time left. The loop ends with rxDone 1 once n bytes are
    // taken, or with rxDone 0 when the time runs out.
    if (port_.takeExactly(n, rxBytes, seconds - waited)) {
      rxDone = 1;
      return;
    }
    waited = clock_.seconds() - start;
  } while (waited < seconds);
}

void SerialLink::Comread() {
  // Asleep: what arrives meanwhile waits in the port.
  clock_.sleepUntil(clock_.seconds() + kComreadWait);
  // rxBytes is replaced by whatever arrived during the half-second wait, which may be nothing or
  // only part of a reply.
  rxBytes = port_.input();
}

void SerialLink::Comreply(const std::function<bool(const Bytes& arrived)>& whole) {
  rxBytes.clear();
  const double deadline = clock_.seconds() + kComreadWait;
  do {
    // inBufferCount sleeps until a byte comes, for a short bound.
    if (port_.inBufferCount() > 0) {
      const Bytes arrived = port_.input();
      rxBytes.insert(rxBytes.end(), arrived.begin(), arrived.end());
      // whole sees the whole collection so far. When the deadline passes first, rxBytes keeps the
      // partial reply for the caller to judge.
      if (whole(rxBytes)) return;
    }
  } while (clock_.seconds() < deadline);
}

}  // namespace mv4700
