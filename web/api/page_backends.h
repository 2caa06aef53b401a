#pragma once

#include <memory>
#include <string>

#include "link/hid_library.h"
#include "link/serial_service.h"
#include "seams/clock.h"

namespace mv4700::web {

// What the page's commands talk to: the browser's WebHID and WebSerial
// (browser_backends.cpp), or the emulator in the page (emulated_backends.cpp);
// each build links one of the two.
class PageBackends {
 public:
  virtual ~PageBackends() = default;
  virtual HidLibrary& hid() = 0;
  virtual SerialService& serial() = 0;
  virtual Clock& clock() = 0;
  // Between commands: hands what the serial line brought (or its loss) to the
  // port's handlers, as an event loop would.
  virtual void poll() = 0;
  // The emulator's controls, for a demo and the tests: `request` is one word
  // and its argument; the answer is JSON. Empty when there is no emulator.
  virtual std::string emulator(const std::string& request) = 0;
};

// `mode` 0: the browser's devices; 1: an emulated reader on USB; 2: one on
// COM `slot` (1 when 0) only. Null when this build cannot serve the mode.
std::unique_ptr<PageBackends> makePageBackends(int mode, int slot = 0);

}  // namespace mv4700::web
