#pragma once

#include <functional>
#include <string>
#include <vector>

namespace mv4700 {

struct DeviceSession;

// A reader that answered the identify command.
struct ListedReader {
  bool usb = false;
  std::string path;  // hidraw node or serial device; empty when the backend cannot tell
  int comPort = 0;   // serial only
  std::string baud;  // serial only
  bool newModel = false;
  std::string location;  // USB: the bus and port chain ("1-2.3"); empty when unknown
};

// Every reader on USB and on COM1..COM16, each port at the first speed that
// answers; the searches the session allows, and no status line. Leaves the
// device and the port closed. `hints` gets the permission hint of each device
// the system refused to open, and for a named port that could not be opened
// the line that says why, each once. A USB device whose port chain
// `leaveAlone` names is not opened: another thread is serving it.
std::vector<ListedReader> listReaders(
    DeviceSession& session, std::vector<std::string>* hints = nullptr,
    const std::function<bool(const std::string& chain)>& leaveAlone = {});

}  // namespace mv4700
