#include "backends/posixserial/posix_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "backends/posixserial/com_slots.h"
#include "backends/posixserial/line_settings.h"
#include "backends/posixserial/port_lock.h"
#include "backends/posixserial/system_serial_ports.h"
#include "link/serial_failures.h"

namespace mv4700 {

namespace f = serial_failure;

namespace {

constexpr int kWriteTimeoutMs = 2000;
constexpr timespec kIdlePoll{0, 1'000'000};  // 1 ms

// A wait's rest as a sleep: at least the short bound, so a wait never spins.
timespec sleepFor(double seconds) {
  if (!(seconds > 1e-3)) return kIdlePoll;
  const auto whole = static_cast<time_t>(seconds);
  return {whole, static_cast<long>((seconds - static_cast<double>(whole)) * 1e9)};
}

// The device a path leads to, after symlinks; empty when there is none.
std::string canonicalPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path device = std::filesystem::canonical(path, error);
  return error ? std::string() : device.string();
}

int openFailure(int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return f::kDeviceNotFound;
    case EACCES:
    case EPERM:
    case EBUSY:  // another program holds it exclusively
      return f::kPermission;
    default:
      return f::kOpen;
  }
}

}  // namespace

PosixSerialService::PosixSerialService(WatchMaker makeWatch, DriverSerialFlags& driverFlags)
    : makeWatch_(std::move(makeWatch)), lowLatency_(driverFlags) {}

PosixSerialService::~PosixSerialService() {
  // Nothing may call the handlers while the port goes.
  handler_ = nullptr;
  lostHandler_ = nullptr;
  close();
  watch_.reset();
}

void PosixSerialService::setReceiveHandler(std::function<void()> handler) {
  handler_ = std::move(handler);
  watchIfNeeded();
}

void PosixSerialService::setLineLostHandler(std::function<void()> handler) {
  lostHandler_ = std::move(handler);
  watchIfNeeded();
}

void PosixSerialService::watchIfNeeded() {
  if (!handler_ && !lostHandler_) return;
  if (!watch_ && makeWatch_) {
    watch_ = makeWatch_();
    if (fd_ >= 0 && !lost_) watch_->watch(fd_, [this] { lineReadable(); });
  }
}

void PosixSerialService::failFromErrno(int otherwise) {
  // A device that went away (unplugged adapter, closed terminal) reads EIO or ENXIO.
  if (errno == EIO || errno == ENXIO || errno == ENODEV) return lineLost();
  fail(otherwise);
}

void PosixSerialService::lineLost() {
  fail(f::kLineLost);
  if (std::exchange(lost_, true)) return;
  if (!watch_) return;
  // A hung-up line is readable for ever: the loop stops watching it at once,
  // and closes it only after the notification that found it has returned.
  watch_->stop();
  watch_->later([this, opening = opening_] { closeLostLine(opening); });
}

void PosixSerialService::closeLostLine(int opening) {
  if (opening != opening_ || fd_ < 0) return;
  close();
  fail(f::kLineLost);
  if (lostHandler_) lostHandler_();
}

void PosixSerialService::lineReadable() {
  if (fd_ < 0 || lost_) return;
  pollfd line{fd_, POLLIN, 0};
  if (::poll(&line, 1, 0) <= 0) return;
  const std::size_t before = received_.size();
  if (line.revents & POLLIN) readWaiting(true);
  if (line.revents & (POLLHUP | POLLERR | POLLNVAL)) lineLost();
  if (received_.size() > before && handler_) handler_();
}

void PosixSerialService::setSettings(const std::string& settings) {
  settings_ = settings;
  if (fd_ >= 0) applySettings();
}

bool PosixSerialService::applySettings() {
  const std::optional<LineSettings> settings = parseLineSettings(settings_);
  if (!settings) {
    fail(f::kUnsupported);
    return false;
  }
  if (fd_ < 0) return true;  // checked now, applied at the open
  termios now{};
  if (::tcgetattr(fd_, &now) != 0) {
    failFromErrno(f::kUnsupported);
    return false;
  }
  const termios wanted = rawLine(now, *settings);
  if (::tcsetattr(fd_, TCSANOW, &wanted) != 0) {
    failFromErrno(f::kUnsupported);
    return false;
  }
  return true;
}

void PosixSerialService::setPortOpen(bool open) {
  if (!open) return close();
  if (fd_ < 0) this->open();
}

void PosixSerialService::close() {
  if (watch_) watch_->stop();
  if (fd_ >= 0) {
    lowLatency_.release(fd_);
    // The line as it was found, for the next program; a gone device takes nothing.
    if (before_) ::tcsetattr(fd_, TCSANOW, &*before_);
    unlockPort(fd_);
    ::close(fd_);
    fd_ = -1;
  }
  before_.reset();
  received_.clear();
  lost_ = false;
}

void PosixSerialService::open() {
  // A refusal belongs to this open only, not to a slot that has since gone.
  denied_.clear();
  const std::optional<std::string> listed = listedComPorts();
  // Listing the system's ports takes milliseconds and a search opens 64
  // slots: list them when a pass starts at COM1, and keep that list for the
  // pass and for the port it finds.
  if (!onlyPort_ && !listed && (commPort_ == 1 || !systemPorts_))
    systemPorts_ = systemSerialPorts();
  const std::string path =
      onlyPort_
          ? (commPort_ == onlySlot_ ? *onlyPort_ : std::string())
          : comSlotPath(commPort_, listed, listed ? std::vector<std::string>() : *systemPorts_);
  // Open the device itself, so that a by-id link and its target share one lock.
  const std::string device = path.empty() ? std::string() : canonicalPath(path);
  if (device.empty()) return fail(f::kDeviceNotFound);
  if (!applySettings()) return;

  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    fail(openFailure(error));
    // EBUSY also means another program holds it; only a refused access is worth the hint.
    if ((error == EACCES || error == EPERM) && ::access(device.c_str(), R_OK | W_OK) != 0)
      denied_ = device;
    return;
  }
  if (!lockPort(fd, device)) {
    ::close(fd);
    return fail(f::kPermission);
  }
  termios before{};
  if (::tcgetattr(fd, &before) != 0) {  // not a terminal
    unlockPort(fd);
    ::close(fd);
    return fail(f::kOpen);
  }
  fd_ = fd;
  before_ = before;
  if (!applySettings()) {
    close();
    return;
  }
  ++opening_;
  lost_ = false;
  openPath_ = device;
  // USB-serial adapters that buffer for a latency timer would stretch every
  // one-byte acknowledgement of a firmware transfer.
  lowLatency_.engage(fd_);
  // Bytes left from before the open belong to no exchange.
  ::tcflush(fd_, TCIOFLUSH);
  received_.clear();
  if (watch_) watch_->watch(fd_, [this] { lineReadable(); });
}

void PosixSerialService::readWaiting(bool known) {
  if (!known) {
    // Asking first: a read that finds nothing costs a tty far more than the question.
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) != 0) return failFromErrno(f::kRead);
    if (waiting <= 0) return;
  }
  std::uint8_t chunk[4096];
  ssize_t n = 0;
  do {
    n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) received_.insert(received_.end(), chunk, chunk + n);
  } while (n == sizeof chunk);
  // The port never blocks, so a read that ends the data is a line that hung up.
  if (n == 0) return lineLost();
  if (n < 0 && errno != EAGAIN && errno != EINTR) failFromErrno(f::kRead);
}

int PosixSerialService::inBufferCount() {
  // The callers poll in a tight loop. Sleeping until a byte arrives, for a
  // short bound, answers as fast and leaves the processor to the other side.
  return countWaiting(kIdlePoll);
}

int PosixSerialService::countWaiting(const timespec& longest) {
  if (fd_ < 0) return 0;
  // A hung-up line would answer every poll at once: it is not asked again.
  if (lost_) {
    ::nanosleep(&longest, nullptr);
    return static_cast<int>(received_.size());
  }
  pollfd line{fd_, POLLIN, 0};
  if (::ppoll(&line, 1, &longest, nullptr) > 0) {
    if (line.revents & POLLIN) readWaiting(true);
    if (line.revents & (POLLHUP | POLLERR | POLLNVAL)) lineLost();
  }
  return static_cast<int>(received_.size());
}

void PosixSerialService::clearInBuffer() {
  received_.clear();
  if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

void PosixSerialService::clearOutBuffer() {
  if (fd_ >= 0) ::tcflush(fd_, TCOFLUSH);
}

void PosixSerialService::output(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return fail(f::kNotOpen);
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, data, left);
    if (n > 0) {
      data += n;
      left -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return failFromErrno(f::kWrite);
    // The driver's buffer is full: wait for room, but not for ever.
    pollfd writable{fd_, POLLOUT, 0};
    const int ready = ::poll(&writable, 1, kWriteTimeoutMs);
    if (ready == 0) return fail(f::kTimeout);
    if (ready < 0 && errno != EINTR) return failFromErrno(f::kWrite);
  }
}

bool PosixSerialService::takeExactly(int n, Bytes& bytes, double waitSeconds) {
  if (fd_ < 0) {
    if (n != 0) {
      // Nothing will come: sleep out the wait rather than be asked again at once.
      const timespec rest = sleepFor(waitSeconds);
      ::nanosleep(&rest, nullptr);
      return false;
    }
    bytes = input();  // records the closed port
    return true;
  }
  // One sleep for the whole wait, ended by the first byte: a short bound
  // would arm and cancel a timer at the front of the queue on every
  // exchange (a firmware byte frame), which a virtual machine pays dearly.
  if (static_cast<int>(received_.size()) != n) countWaiting(sleepFor(waitSeconds));
  if (static_cast<int>(received_.size()) != n) return false;
  // The count has just read all the driver held: the bytes counted are the
  // answer, and asking the driver again would cost a system call an exchange.
  // The buffers change hands, so that an exchange allocates nothing once both
  // have room for a reply.
  bytes.swap(received_);
  received_.clear();
  return true;
}

Bytes PosixSerialService::input() {
  if (fd_ < 0) {
    fail(f::kNotOpen);
    return {};
  }
  readWaiting();
  return std::exchange(received_, {});
}

}  // namespace mv4700
