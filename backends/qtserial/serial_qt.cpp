#include "backends/qtserial/serial_qt.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QMetaObject>
#include <QSerialPortInfo>
#include <QString>
#include <array>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "backends/qtserial/com_slots.h"
#include "link/serial_failures.h"
#include "seams/text.h"

namespace mv4700 {

namespace {

constexpr int kWriteTimeoutMs = 2000;
constexpr timespec kIdlePoll{0, 1'000'000};  // 1 ms

// A wait's rest as a sleep: at least the short bound, so a wait never spins.
timespec sleepFor(double seconds) {
  if (!(seconds > 1e-3)) return kIdlePoll;
  const auto whole = static_cast<time_t>(seconds);
  return {whole, static_cast<long>((seconds - static_cast<double>(whole)) * 1e9)};
}

// Where Qt and the core meet: a device path is UTF-8 text in the core.
QString qtPath(const std::string& path) {
  return QString::fromStdString(path);
}
std::string corePath(const QString& path) {
  return path.toStdString();
}

// The device a path leads to, after symlinks; empty when there is none.
std::string canonicalPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path device = std::filesystem::canonical(path, error);
  return error ? std::string() : device.string();
}

struct LineSettings {
  qint32 baud = 0;
  QSerialPort::Parity parity = QSerialPort::NoParity;
  QSerialPort::DataBits dataBits = QSerialPort::Data8;
  QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// The four fields of a settings text, blanks around each removed.
std::optional<std::array<std::string, 4>> settingsFields(const std::string& text) {
  std::array<std::string, 4> fields;
  std::size_t from = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t comma = text.find(',', from);
    if ((comma == std::string::npos) != (i == fields.size() - 1)) return std::nullopt;
    fields[i] = trimmed(std::string_view(text).substr(from, comma - from));
    from = comma + 1;
  }
  return fields;
}

// "9600,n,8,1": baud, parity letter, data bits, stop bits.
std::optional<LineSettings> parseSettings(const std::string& text) {
  const std::optional<std::array<std::string, 4>> parts = settingsFields(text);
  if (!parts) return std::nullopt;
  LineSettings s;
  const std::optional<int> baud = parseInt((*parts)[0]);
  if (!baud || *baud <= 0) return std::nullopt;
  s.baud = *baud;

  const std::string parity = toUpperAscii((*parts)[1]);
  if (parity == "N")
    s.parity = QSerialPort::NoParity;
  else if (parity == "E")
    s.parity = QSerialPort::EvenParity;
  else if (parity == "O")
    s.parity = QSerialPort::OddParity;
  else if (parity == "M")
    s.parity = QSerialPort::MarkParity;
  else if (parity == "S")
    s.parity = QSerialPort::SpaceParity;
  else
    return std::nullopt;

  const std::optional<int> bits = parseInt((*parts)[2]);
  if (!bits || *bits < 5 || *bits > 8) return std::nullopt;
  s.dataBits = static_cast<QSerialPort::DataBits>(*bits);

  const std::string& stop = (*parts)[3];
  if (stop == "1")
    s.stopBits = QSerialPort::OneStop;
  else if (stop == "1.5")
    s.stopBits = QSerialPort::OneAndHalfStop;
  else if (stop == "2")
    s.stopBits = QSerialPort::TwoStop;
  else
    return std::nullopt;
  return s;
}

std::vector<std::string> systemPortLocations() {
  std::vector<std::string> locations;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    locations.push_back(corePath(info.systemLocation()));
  return locations;
}

int failureNumber(QSerialPort::SerialPortError error) {
  namespace f = serial_failure;
  switch (error) {
    case QSerialPort::NoError:
      return f::kNone;
    case QSerialPort::DeviceNotFoundError:
      return f::kDeviceNotFound;
    case QSerialPort::PermissionError:
      return f::kPermission;
    case QSerialPort::OpenError:
      return f::kOpen;
    case QSerialPort::WriteError:
      return f::kWrite;
    case QSerialPort::ReadError:
      return f::kRead;
    case QSerialPort::ResourceError:
      return f::kLineLost;
    case QSerialPort::UnsupportedOperationError:
      return f::kUnsupported;
    case QSerialPort::TimeoutError:
      return f::kTimeout;
    case QSerialPort::NotOpenError:
      return f::kNotOpen;
    case QSerialPort::UnknownError:
      break;
  }
  return f::kUnknown;
}

}  // namespace

QtSerialService::QtSerialService(DriverSerialFlags& driverFlags) : lowLatency_(driverFlags) {
  QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] {
    takeFromPort();
    if (handler_) handler_();
  });
  // A hung-up line keeps the port's read notifier firing, and each time it
  // reports a failed read; that is where the event loop learns of it.
  QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                   [this](QSerialPort::SerialPortError error) {
                     if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError)
                       checkLine();
                   });
}

QtSerialService::~QtSerialService() {
  // The port must not call the handlers while it is being destroyed.
  handler_ = nullptr;
  lostHandler_ = nullptr;
  close();
}

void QtSerialService::setReceiveHandler(std::function<void()> handler) {
  handler_ = std::move(handler);
}

void QtSerialService::setLineLostHandler(std::function<void()> handler) {
  lostHandler_ = std::move(handler);
}

void QtSerialService::fail(QSerialPort::SerialPortError error) {
  error_ = failureNumber(error);
}

void QtSerialService::clearError() {
  error_ = 0;
  port_.clearError();
}

void QtSerialService::failFromErrno(QSerialPort::SerialPortError otherwise) {
  // A device that went away (unplugged adapter, closed terminal) reads EIO or ENXIO.
  if (errno == EIO || errno == ENXIO || errno == ENODEV) return lineLost();
  fail(otherwise);
}

void QtSerialService::lineLost() {
  fail(QSerialPort::ResourceError);
  if (std::exchange(lost_, true)) return;
  // Not from inside the port's own notification: closing there would delete
  // the notifier that is calling.
  QMetaObject::invokeMethod(
      &port_, [this, opening = opening_] { closeLostLine(opening); }, Qt::QueuedConnection);
}

void QtSerialService::closeLostLine(int opening) {
  if (opening != opening_ || !port_.isOpen()) return;
  close();
  fail(QSerialPort::ResourceError);
  if (lostHandler_) lostHandler_();
}

void QtSerialService::checkLine() {
  if (!port_.isOpen() || lost_) return;
  pollfd line{static_cast<int>(port_.handle()), POLLIN, 0};
  if (::poll(&line, 1, 0) <= 0) return;  // a read that found nothing: the line is fine
  if (line.revents & (POLLHUP | POLLERR | POLLNVAL)) return lineLost();
  const std::size_t before = received_.size();
  readWaiting(true);
  if (received_.size() > before && handler_) handler_();
}

void QtSerialService::setSettings(const std::string& settings) {
  settings_ = settings;
  if (port_.isOpen()) applySettings();
}

bool QtSerialService::applySettings() {
  const std::optional<LineSettings> s = parseSettings(settings_);
  if (!s) {
    fail(QSerialPort::UnsupportedOperationError);
    return false;
  }
  const bool ok = port_.setBaudRate(s->baud) && port_.setParity(s->parity) &&
                  port_.setDataBits(s->dataBits) && port_.setStopBits(s->stopBits) &&
                  port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!ok) {
    fail(port_.error() != QSerialPort::NoError ? port_.error()
                                               : QSerialPort::UnsupportedOperationError);
    port_.clearError();
  }
  return ok;
}

void QtSerialService::setPortOpen(bool open) {
  if (!open) return close();
  if (!port_.isOpen()) this->open();
}

void QtSerialService::close() {
  if (port_.isOpen()) {
    lowLatency_.release(static_cast<int>(port_.handle()));
    port_.close();
  }
  received_.clear();
  lost_ = false;
}

void QtSerialService::open() {
  // A refusal belongs to this open only, not to a slot that has since gone.
  denied_.clear();
  const std::optional<std::string> listed = listedComPorts();
  // Listing the system's ports takes milliseconds and a search opens 64
  // slots: list them when a pass starts at COM1, and keep that list for the
  // pass and for the port it finds.
  if (!onlyPort_ && !listed && (commPort_ == 1 || !systemPorts_))
    systemPorts_ = systemPortLocations();
  const std::string path =
      onlyPort_
          ? (commPort_ == onlySlot_ ? *onlyPort_ : std::string())
          : comSlotPath(commPort_, listed, listed ? std::vector<std::string>() : *systemPorts_);
  // Open the device itself, so that a by-id link and its target share one lock file.
  const std::string device = path.empty() ? std::string() : canonicalPath(path);
  if (device.empty()) return fail(QSerialPort::DeviceNotFoundError);
  if (!applySettings()) return;

  port_.setPortName(qtPath(device));
  if (!port_.open(QIODevice::ReadWrite)) {
    const QSerialPort::SerialPortError error = port_.error();
    fail(error != QSerialPort::NoError ? error : QSerialPort::OpenError);
    // A permission error also means another program holds the lock; only a
    // refused access is worth the hint.
    if (error == QSerialPort::PermissionError && ::access(device.c_str(), R_OK | W_OK) != 0)
      denied_ = device;
    port_.clearError();
    return;
  }
  ++opening_;
  lost_ = false;
  openPath_ = device;
  denied_.clear();
  // USB-serial adapters that buffer for a latency timer would stretch every
  // one-byte acknowledgement of a firmware transfer.
  lowLatency_.engage(static_cast<int>(port_.handle()));
  // Bytes left from before the open belong to no exchange.
  port_.clear(QSerialPort::AllDirections);
  received_.clear();
}

void QtSerialService::takeFromPort() {
  // Bytes the event loop read through the port are older than any still
  // waiting in the driver.
  if (port_.bytesAvailable() > 0) {
    const QByteArray read = port_.readAll();
    received_.insert(received_.end(), read.begin(), read.end());
  }
}

void QtSerialService::readWaiting(bool known) {
  takeFromPort();
  const int fd = static_cast<int>(port_.handle());
  if (!known) {
    // Asking first: a read that finds nothing costs a tty far more than the question.
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) != 0) return failFromErrno(QSerialPort::ReadError);
    if (waiting <= 0) return;
  }
  std::uint8_t chunk[4096];
  ssize_t n = 0;
  do {
    n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) received_.insert(received_.end(), chunk, chunk + n);
  } while (n == sizeof chunk);
  // The port never blocks, so a read that ends the data is a line that hung up.
  if (n == 0) return lineLost();
  if (n < 0 && errno != EAGAIN && errno != EINTR) failFromErrno(QSerialPort::ReadError);
}

int QtSerialService::inBufferCount() {
  // The callers poll in a tight loop. Sleeping until a byte arrives, for a
  // short bound, answers as fast and leaves the processor to the other side.
  return countWaiting(kIdlePoll);
}

int QtSerialService::countWaiting(const timespec& longest) {
  if (!port_.isOpen()) return 0;
  takeFromPort();
  // A hung-up line would answer every poll at once: it is not asked again.
  if (lost_) {
    ::nanosleep(&longest, nullptr);
    return static_cast<int>(received_.size());
  }
  pollfd line{static_cast<int>(port_.handle()), POLLIN, 0};
  if (::ppoll(&line, 1, &longest, nullptr) > 0) {
    if (line.revents & POLLIN) readWaiting(true);
    if (line.revents & (POLLHUP | POLLERR | POLLNVAL)) lineLost();
  }
  return static_cast<int>(received_.size());
}

void QtSerialService::clearInBuffer() {
  received_.clear();
  if (port_.isOpen()) port_.clear(QSerialPort::Input);
}

void QtSerialService::clearOutBuffer() {
  if (port_.isOpen()) port_.clear(QSerialPort::Output);
}

void QtSerialService::output(std::span<const std::uint8_t> bytes) {
  if (!port_.isOpen()) return fail(QSerialPort::NotOpenError);
  const int fd = static_cast<int>(port_.handle());
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n > 0) {
      data += n;
      left -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return failFromErrno(QSerialPort::WriteError);
    // The driver's buffer is full: wait for room, but not for ever.
    pollfd writable{fd, POLLOUT, 0};
    const int ready = ::poll(&writable, 1, kWriteTimeoutMs);
    if (ready == 0) return fail(QSerialPort::TimeoutError);
    if (ready < 0 && errno != EINTR) return failFromErrno(QSerialPort::WriteError);
  }
}

bool QtSerialService::takeExactly(int n, Bytes& bytes, double waitSeconds) {
  if (!port_.isOpen()) {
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

Bytes QtSerialService::input() {
  if (!port_.isOpen()) {
    fail(QSerialPort::NotOpenError);
    return {};
  }
  readWaiting();
  return std::exchange(received_, {});
}

}  // namespace mv4700
