#pragma once

#include <string>

namespace mv4700 {

// Whether an open terminal may be taken for this program alone. It is when no
// other opening of the device holds its lock (flock, which ends with the
// holder, so a crash leaves nothing stale) and no other live program left a
// UUCP lock file for it (LCK..ttyUSB0 in /var/lock or /run/lock, as serial
// terminals and Qt programs write them). When it may, the lock is taken and
// the terminal made exclusive (TIOCEXCL: further opens fail, for all but root).
bool lockPort(int fd, const std::string& devicePath);

// Before the descriptor closes: other programs may open the terminal again.
void unlockPort(int fd);

}  // namespace mv4700
