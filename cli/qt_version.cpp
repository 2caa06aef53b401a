/*
 * Returns the version of the running Qt library, from qVersion(), as a std::string.
 */
#include "cli/qt_version.h"

#include <QtGlobal>

namespace mv4700::cli {

std::string qtVersion() {
  return qVersion();
}

}  // namespace mv4700::cli
