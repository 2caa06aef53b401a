#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "link/link_state.h"
#include "link/serial_service.h"
#include "seams/text.h"

namespace mv4700 {

class Clock;
class StatusBox;

// The reader on a serial port: port and baud search, model detection, and the
// bounded receive waits.
class SerialLink {
 public:
  SerialLink(SerialService& port, StatusBox& status, Clock& clock, LinkShared& shared)
      : port_(port), status_(status), clock_(clock), shared_(shared) {}

  void Comsearch();
  void Loopcom();
  // Waits up to `seconds` for exactly n received bytes (a burst past n times out).
  void Comwait(std::int16_t n, float seconds);
  // Waits half a second and takes whatever arrived.
  void Comread();
  // Takes what arrives into rxBytes until `whole` says the reply is complete,
  // or for as long as Comread waits: a reply whose length it tells ends the
  // wait as soon as it is in.
  void Comreply(const std::function<bool(const Bytes& arrived)>& whole);

  // Send txBytes on the open port.
  void sendTxBytes();
  // Close the port if it is open.
  void closePort();
  // Asks COM `port` at the baud of `baudCode` who it is, without a status
  // line; true leaves the port open with newModel set.
  bool probe(int port, int baudCode);
  // What asking one slot at each speed came to.
  struct SlotProbe {
    std::optional<int> baudCode;  // the speed a reader answered at
    int failure = 0;              // why the slot could not be opened, if so
    std::string denied;           // the device whose open was refused, if any
  };
  // Asks COM `port` at each speed the search tries, in the usual order,
  // without a status line, until a reader answers (the port is left open,
  // newModel set). A slot with no port, or one the system refuses or cannot
  // open, is so at every speed: it is asked no further.
  SlotProbe probeSlot(int port);
  // For the named port: the line that says why it could not be opened, with
  // the failure number (no such device, access refused); empty for any other
  // failure.
  std::string unopenedLine(int failure) const;

  int comPort = 0;
  int baudIndex = 0;
  Bytes txBytes;
  Bytes rxBytes;
  int rxDone = 0;
  std::array<std::uint8_t, 9> modelId{};
  // The one baud code the search tries, when the front end fixed the speed.
  std::optional<int> fixedBaudCode;
  // The one device a front end named, put in COM slot 1: the search asks only
  // that slot, its lines name the device, and a device that is not there or
  // refuses access ends the search at once with its own line.
  std::string namedPort;
  // Where the last search found the reader (a device path); empty when the
  // port cannot tell.
  std::string foundPath;
  // When the search finds nothing, clear the line of any command the reader
  // was still collecting (see clearLine()) and search once more.
  bool clearLineOnMiss = false;

  SerialService& port() { return port_; }

 private:
  void prepareIdentify();
  void applyBaud();
  void searchNamedPort();
  // Asks the named port at each speed; sets comPort when a reader answered,
  // else returns the line of a port that could not be opened (or nothing).
  std::string probeNamedPort();
  std::string searchedSpeeds() const;
  bool identifyOn(int port);
  void searchAllSpeeds();
  // Sends each port, at each speed the search tries, more filler bytes than
  // any command still misses: a reader cut off in the middle of a command
  // (the adapter pulled, a byte lost) takes them to complete it or break it
  // off, since it has no time-out on a command it is collecting. No command
  // starts with the filler byte, so a reader with nothing pending ignores it.
  void clearLine();

  SerialService& port_;
  StatusBox& status_;
  Clock& clock_;
  LinkShared& shared_;
  std::string deniedPort_;  // the last slot the system refused during this search
};

// "9600,n,8,1" for a baud text.
std::string serialSettingsText(const std::string& baud);

// The speed of a baud code as the lines show it ("19200"); empty for a code
// the reader does not use.
std::string baudText(int baudCode);

}  // namespace mv4700
