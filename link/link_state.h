#pragma once

#include <string>

namespace mv4700 {

// linkState values. Empty means idle.
namespace link_state {
inline const std::string kOk = "OK";
inline const std::string kErr = "ERR";
inline const std::string kUsb = "USB";
inline const std::string kLoop = "LOOP";
inline const std::string kTest232 = "TEST232";
inline const std::string kEnd = "END";
}  // namespace link_state

// State that both links and every command read and write.
struct LinkShared {
  std::string linkState;
  bool newModel = false;
  // A front end that was told which device to use turns the other search off:
  // it then finds nothing and prints nothing.
  bool usbSearch = true;
  bool serialSearch = true;
};

}  // namespace mv4700
