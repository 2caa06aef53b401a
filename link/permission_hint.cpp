/*
 * Builds the access-denied line shown after a failed search. Both hints share the udev-rule
 * sentence, and the serial one also offers the dialout group.
 */
#include "link/permission_hint.h"

namespace mv4700 {

namespace {

std::string accessDenied(const std::string& devicePath) {
  return "Access to " + devicePath + " was denied: install the udev rule " +
         MV4700_INSTALLED_UDEV_RULE " (it comes with the mv4700-tool package)";
}

}  // namespace

std::string hidPermissionHint(const std::string& devicePath) {
  return accessDenied(devicePath) + " and replug the reader.";
}

std::string serialPermissionHint(const std::string& devicePath) {
  return accessDenied(devicePath) + " or join the dialout group, then replug the reader.";
}

}  // namespace mv4700
