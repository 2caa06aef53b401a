#include "backends/posixserial/port_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace mv4700 {

namespace {

// The UUCP lock name of a device: /dev/ttyUSB0 is LCK..ttyUSB0, /dev/pts/3 LCK..pts_3.
std::string lockName(const std::string& devicePath) {
  std::string name = devicePath.rfind("/dev/", 0) == 0 ? devicePath.substr(5) : devicePath;
  for (char& c : name)
    if (c == '/') c = '_';
  return "LCK.." + name;
}

bool processLives(long pid) {
  if (pid <= 0 || pid == ::getpid()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A lock file whose writer still runs. One that is flock-held counts as held
// whatever it says (Qt's lock files are).
bool heldByLockFile(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flocked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  if (flocked) return true;
  std::ifstream in(file);
  long pid = 0;
  in >> pid;  // text, blanks before it allowed; a binary pid reads as no number
  return in && processLives(pid);
}

}  // namespace

bool lockPort(int fd, const std::string& devicePath) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  for (const char* folder : {"/var/lock/", "/run/lock/"}) {
    if (heldByLockFile(folder + lockName(devicePath))) {
      ::flock(fd, LOCK_UN);
      return false;
    }
  }
  ::ioctl(fd, TIOCEXCL);
  return true;
}

void unlockPort(int fd) {
  ::ioctl(fd, TIOCNXCL);
  ::flock(fd, LOCK_UN);
}

}  // namespace mv4700
