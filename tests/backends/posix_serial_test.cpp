/*
 * Tests PosixSerialService against a pseudo-terminal: the fixture lists the pty's slave in
 * MV4700_COM_PORTS after an empty first entry, so slot 2 opens it, while the test plays the device
 * on the master side. Each test configures the port with setCommPort and setSettings before
 * setPortOpen, then checks the bytes that move, the buffer counts, the line speed and the
 * lastError codes. Some tests only poll inBufferCount, with no event loop running; others run the
 * Qt event loop so the receive and line-lost handlers fire. A fake DriverSerialFlags checks that
 * the low-latency flag is held only while the port is open.
 */
#include "backends/posixserial/posix_serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/serial.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "app/qt_line_watch.h"
#include "link/serial_failures.h"
#include "seams/text.h"
#include "tests/backends/core_application.h"
#include "tests/backends/temporary_dir.h"

namespace mv4700 {
namespace {

// A pseudo-terminal; the service opens its slave side as a COM port, the test
// plays the device on the master side.
class Pty {
 public:
  Pty() {
    // Non-blocking, so receive can poll and read the master without stalling; grantpt and unlockpt
    // must run before the slave path can be opened.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ::grantpt(master_);
    ::unlockpt(master_);
    slave_ = ::ptsname(master_);
    // Holding the slave open keeps the master readable while the port closes.
    holder_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY);
    // A device line never echoes.
    termios raw{};
    ::tcgetattr(holder_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(holder_, TCSANOW, &raw);
  }
  ~Pty() {
    closeMaster();
    if (holder_ >= 0) ::close(holder_);
  }
  const std::string& slave() const { return slave_; }
  // Sets master_ to -1 so a second call, including the one from the destructor, does nothing;
  // closing the master hangs up the line the service has open, which the vanished-device and
  // hung-up tests depend on.
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // Read through the master: the tests rely on it reporting the line settings the service applied
  // to the slave.
  speed_t speed() const {
    termios t{};
    ::tcgetattr(master_, &t);
    return ::cfgetospeed(&t);
  }
  void send(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Polls 50 ms at a time for up to 2 s in all; it can return fewer than count bytes on time-out,
  // or more when one read brings extra bytes.
  std::string receive(std::size_t count) {
    std::string got;
    QElapsedTimer timer;
    timer.start();
    while (got.size() < count && timer.elapsed() < 2000) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int master_ = -1;
  int holder_ = -1;
  std::string slave_;
};

// Copies the text's bytes into a Bytes the test owns, so it can preload a buffer before
// takeExactly fills it.
Bytes bytesFrom(std::string_view text) {
  const std::span<const std::uint8_t> view = bytesOf(text);
  return Bytes(view.begin(), view.end());
}

// Busy-waits for up to 2 s without running the event loop, so the count must grow by polling
// alone; on time-out it just returns and leaves the next EXPECT to report it.
void waitForCount(PosixSerialService& port, int n) {
  QElapsedTimer timer;
  timer.start();
  while (port.inBufferCount() < n && timer.elapsed() < 2000) {
  }
}

class PosixSerialTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensureCoreApplication(); }
  // The leading comma leaves slot 1 empty and puts the pty's slave in slot 2, which openSlot2
  // opens.
  void SetUp() override { ::setenv("MV4700_COM_PORTS", ("," + pty.slave()).c_str(), 1); }
  void TearDown() override { ::unsetenv("MV4700_COM_PORTS"); }
  // Settings text is baud,parity,data bits,stop bits; the assertion prints lastError when the open
  // fails.
  void openSlot2(const std::string& settings = "9600,n,8,1") {
    port.setCommPort(2);
    port.setSettings(settings);
    port.setInputMode(1);
    port.setPortOpen(true);
    ASSERT_TRUE(port.portOpen()) << "error " << port.lastError();
  }

  Pty pty;
  PosixSerialService port{[] { return std::make_unique<QtLineWatch>(); }};
};

// Slot 3 is a symlink in a temporary folder; openPath must report the resolved slave, a settings
// change while open must reach the line at once, and closing must restore the speed found before
// the open.
TEST_F(PosixSerialTest, OpensTheListedSlotThroughALinkAtTheSettingsBaud) {
  testing::TemporaryDir dir;
  const std::string link = dir.filePath("by-id-reader");
  std::filesystem::create_symlink(pty.slave(), link);
  ::setenv("MV4700_COM_PORTS", (",," + link).c_str(), 1);

  const speed_t before = pty.speed();
  port.setCommPort(3);
  port.setSettings("57600,n,8,1");
  port.setPortOpen(true);
  ASSERT_TRUE(port.portOpen()) << "error " << port.lastError();
  EXPECT_EQ(port.openPath(), pty.slave());
  EXPECT_EQ(pty.speed(), B57600);

  port.setSettings("115200,n,8,1");
  EXPECT_EQ(pty.speed(), B115200);
  EXPECT_EQ(port.lastError(), 0);

  port.setPortOpen(false);
  EXPECT_EQ(pty.speed(), before) << "the line is left as it was found";
}

TEST_F(PosixSerialTest, BytesGoBothWaysWhilePollingWithoutAnEventLoop) {
  // Sent before the open, so the open must throw these bytes away.
  pty.send("stale");
  openSlot2();
  EXPECT_EQ(port.inBufferCount(), 0) << "bytes from before the open are dropped";

  // The zero byte checks that output does not stop at a 0x00, which is why the expected string is
  // built with an explicit length of 2.
  port.output(Bytes{0x1B, 0x00});
  EXPECT_EQ(pty.receive(2), std::string("\x1B\x00", 2));

  pty.send("0123456789");
  waitForCount(port, 10);
  EXPECT_EQ(port.inBufferCount(), 10);
  EXPECT_EQ(textOf(port.input()), "0123456789");
  EXPECT_EQ(port.inBufferCount(), 0);
  EXPECT_EQ(textOf(port.input()), "");

  pty.send("xyz");
  waitForCount(port, 3);
  port.clearInBuffer();
  EXPECT_EQ(port.inBufferCount(), 0);
  EXPECT_EQ(port.lastError(), 0);
}

// The exact-count take of the receive waits: the bytes counted, no more and no
// fewer, and the buffers changing hands never touch a reply the caller kept.
TEST_F(PosixSerialTest, TakeExactlyHandsOverOnlyAWholeCountedReply) {
  openSlot2("57600,n,8,1");
  // Retries with a 0.1 s wait each time until 2 s have passed, since a reply can arrive after a
  // single wait has ended.
  const auto takeWithin2s = [&](int n, Bytes& bytes) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000)
      if (port.takeExactly(n, bytes, 0.1)) return true;
    return false;
  };
  // Preloaded so that the later check shows takeExactly replaced the old contents rather than
  // appending to them.
  Bytes bytes = bytesFrom("left from before");
  pty.send("AB");
  // Both bytes are counted before asking for one, so the check sees a surplus and not a reply that
  // is still arriving.
  waitForCount(port, 2);
  EXPECT_FALSE(port.takeExactly(1, bytes, 0.05)) << "a burst past the count is no reply";
  EXPECT_EQ(port.inBufferCount(), 2) << "and nothing is taken";
  ASSERT_TRUE(port.takeExactly(2, bytes, 0.05));
  EXPECT_EQ(textOf(bytes), "AB");
  EXPECT_EQ(port.inBufferCount(), 0);

  // A copy taken before the loop clears and refills bytes; it must still read AB afterwards.
  const Bytes kept = bytes;
  // Two single non-text bytes, then a three-byte count.
  for (const std::string_view reply : {"\xFA", "\x07", "XYZ"}) {
    bytes.clear();
    pty.send(reply);
    ASSERT_TRUE(takeWithin2s(static_cast<int>(reply.size()), bytes));
    EXPECT_EQ(textOf(bytes), reply);
  }
  EXPECT_EQ(textOf(kept), "AB");
  EXPECT_EQ(port.lastError(), 0);
}

TEST_F(PosixSerialTest, ReceiveHandlerRunsInTheEventLoopAndKeepsTheOrder) {
  openSlot2();
  std::string received;
  port.setReceiveHandler([&] { received += textOf(port.input()); });
  const auto runEventLoopFor = [&](std::size_t size) {
    QElapsedTimer timer;
    timer.start();
    while (received.size() < size && timer.elapsed() < 2000) QCoreApplication::processEvents();
  };

  pty.send("AB");
  runEventLoopFor(2);
  EXPECT_EQ(received, "AB");

  // Counted by a busy wait first, then announced by the event loop: still in order.
  pty.send("CD");
  // CD is counted by polling before the handler has run, and EF arrives later; received must still
  // end as ABCDEF.
  waitForCount(port, 2);
  pty.send("EF");
  runEventLoopFor(6);
  EXPECT_EQ(received, "ABCDEF");
  EXPECT_EQ(port.lastError(), 0);
}

// The settings text: blanks around a field and the letter's case do not
// matter; anything but four fields of a line the port can run is refused.
TEST_F(PosixSerialTest, SettingsTextsTheLineTakesOrRefuses) {
  struct Case {
    const char* text;
    speed_t speed;  // 0: refused
  };
  const Case cases[] = {
      {" 19200 , N , 8 , 1 ", B19200},
      {"57600,e,7,2", B57600},
      {"115200,o,8,2", B115200},
      {"9600,n,8", 0},
      {"9600,n,8,1,", 0},
      {"0,n,8,1", 0},
      {"fast,n,8,1", 0},
      {"9600,x,8,1", 0},
      {"9600,n,9,1", 0},
      {"9600,n,8,3", 0},
  };
  // A fresh service for each case, so a refused text never meets an open port left over from an
  // earlier case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PosixSerialService fresh;
    fresh.setCommPort(2);
    fresh.setSettings(c.text);
    fresh.setPortOpen(true);
    EXPECT_EQ(fresh.portOpen(), c.speed != 0);
    // The pty's speed shows that the baud actually reached the line.
    if (c.speed != 0)
      EXPECT_EQ(pty.speed(), c.speed);
    else
      EXPECT_EQ(fresh.lastError(), serial_failure::kUnsupported);
  }
}

// Four failures in a row, with the error cleared between them so that each lastError comes from
// its own step.
TEST_F(PosixSerialTest, FailuresLeaveTheirNumberAndNeverThrow) {
  port.setCommPort(1);  // the empty first entry
  port.setPortOpen(true);
  EXPECT_FALSE(port.portOpen());
  EXPECT_EQ(port.lastError(), serial_failure::kDeviceNotFound);

  port.clearError();
  port.output(bytesOf("x"));
  EXPECT_EQ(port.lastError(), serial_failure::kNotOpen);
  EXPECT_EQ(port.inBufferCount(), 0);

  ::setenv("MV4700_COM_PORTS", "/dev/no-such-tty", 1);
  // The list now has a single entry, so slot 1 names a path that does not exist.
  port.clearError();
  port.setPortOpen(true);
  EXPECT_FALSE(port.portOpen());
  EXPECT_EQ(port.lastError(), serial_failure::kDeviceNotFound);

  port.clearError();
  port.setSettings("9600,x,8,1");
  ::setenv("MV4700_COM_PORTS", pty.slave().c_str(), 1);
  // Slot 1 now names the real pty, so the refusal can come only from the parity letter x.
  port.setPortOpen(true);
  EXPECT_FALSE(port.portOpen());
  EXPECT_EQ(port.lastError(), serial_failure::kUnsupported);
}

// While port holds slot 2, a second service is refused with kPermission and lastOpenDenied stays
// empty; the holder keeps working, and closing it frees the slot.
TEST_F(PosixSerialTest, APortInUseIsRefused) {
  openSlot2();
  PosixSerialService second;
  second.setCommPort(2);
  second.setPortOpen(true);
  EXPECT_FALSE(second.portOpen());
  EXPECT_EQ(second.lastError(), serial_failure::kPermission);
  EXPECT_TRUE(second.lastOpenDenied().empty()) << "a lock is not a permission problem";

  port.output(bytesOf("still mine"));
  EXPECT_EQ(pty.receive(10), "still mine");
  port.setPortOpen(false);
  second.clearError();
  second.setPortOpen(true);
  EXPECT_TRUE(second.portOpen()) << "free again once closed";
}

// Another program's UUCP lock file holds the port while that program runs.
TEST_F(PosixSerialTest, AnotherProgramsLockFileHoldsThePortWhileItRuns) {
  const std::filesystem::path folder = "/run/lock";
  if (::access(folder.c_str(), W_OK) != 0) GTEST_SKIP() << "no writable " << folder;
  // Dropping "/dev/" (five characters) and swapping the slash gives, for /dev/pts/3, pts/3, then
  // pts_3, then LCK..pts_3.
  std::string name = pty.slave().substr(5);  // pts/N
  name.replace(name.find('/'), 1, "_");
  const std::filesystem::path lockFile = folder / ("LCK.." + name);
  struct Case {
    const char* name;
    std::string content;
    bool opens;
  } cases[] = {{"a live program (text pid, as minicom writes it)",
                "     " + std::to_string(::getppid()) + "\n", false},
               {"a program that has ended", "999999999\n", true},
               {"our own", std::to_string(::getpid()) + "\nmv4700\nhost\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    { std::ofstream(lockFile) << c.content; }
    PosixSerialService fresh;
    fresh.setCommPort(2);
    fresh.setPortOpen(true);
    EXPECT_EQ(fresh.portOpen(), c.opens);
    if (!c.opens) {
      EXPECT_EQ(fresh.lastError(), serial_failure::kPermission);
    }
    // Removed after each case so the next case starts with no lock file.
    std::filesystem::remove(lockFile);
  }
}

TEST_F(PosixSerialTest, AVanishedDeviceIsAResourceError) {
  openSlot2();
  // The next inBufferCount must return 0 and set kLineLost; after clearError, output sets
  // kLineLost again, and closing still succeeds.
  pty.closeMaster();
  EXPECT_EQ(port.inBufferCount(), 0);
  EXPECT_EQ(port.lastError(), serial_failure::kLineLost);
  port.clearError();
  port.output(bytesOf("x"));
  EXPECT_EQ(port.lastError(), serial_failure::kLineLost);
  port.setPortOpen(false);
  EXPECT_FALSE(port.portOpen());
}

// Processor seconds this process has used.
double processorSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  // Seconds plus nanoseconds as one figure: 1 s and 500000000 ns give 1.5.
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs the event loop for `ms` milliseconds, sleeping while nothing happens.
void runEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  // exec sleeps until an event or the timer arrives, so the processor time used reflects only the
  // port's own work.
  loop.exec();
}

// After the hang-up, the line-lost handler must run exactly once with the port already closed, and
// half a second of event loop must use under 0.2 processor seconds.
TEST_F(PosixSerialTest, AHungUpLineIsClosedOnceWithoutSpinning) {
  openSlot2();
  std::string received;
  int lost = 0;
  port.setReceiveHandler([&] { received += textOf(port.input()); });
  port.setLineLostHandler([&] {
    ++lost;
    EXPECT_FALSE(port.portOpen()) << "closed before the handler runs";
  });
  pty.send("AB");
  runEventLoop(100);
  EXPECT_EQ(received, "AB");

  pty.closeMaster();
  const double before = processorSeconds();
  runEventLoop(500);
  const double used = processorSeconds() - before;
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(port.portOpen());
  EXPECT_EQ(port.lastError(), serial_failure::kLineLost);
  // A port left open on a hung-up line keeps the event loop busy all the time.
  EXPECT_LT(used, 0.2) << "processor seconds in half a second";
}

// The driver's flags word as a fake driver keeps it.
struct FakeDriverFlags final : DriverSerialFlags {
  // nullopt stands for a driver with no flags word; writes counts every write, so the test can
  // tell an untouched driver from one that was restored.
  std::optional<int> flags;
  int writes = 0;
  std::optional<int> read(int) override { return flags; }
  void write(int, int value) override {
    ++writes;
    flags = value;
  }
};

// Each case runs twice: once closed with setPortOpen(false) and once destroyed while still open.
// Either way the driver's flags must end as they began. Two writes means switched on, then back
// off; zero means the driver was never touched.
TEST_F(PosixSerialTest, LowLatencyHoldsOnlyWhileThePortIsOpen) {
  constexpr int kOther = 0x0040;  // some other flag of the driver's
  struct Case {
    const char* name;
    std::optional<int> before;
    int whileOpen;
    int writes;
  } cases[] = {{"switched on, then back off", kOther, kOther | ASYNC_LOW_LATENCY, 2},
               {"already on stays on", kOther | ASYNC_LOW_LATENCY, kOther | ASYNC_LOW_LATENCY, 0},
               {"a driver without the flags", std::nullopt, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool destroyedOpen : {false, true}) {
      FakeDriverFlags driver;
      driver.flags = c.before;
      {
        // The empty first argument takes the place of the line-watch factory; the fake driver
        // receives the flags writes.
        PosixSerialService owned({}, driver);
        owned.setCommPort(2);
        owned.setPortOpen(true);
        ASSERT_TRUE(owned.portOpen());
        EXPECT_EQ(driver.flags.value_or(0), c.whileOpen);
        if (!destroyedOpen) owned.setPortOpen(false);
      }
      EXPECT_EQ(driver.flags, c.before);
      EXPECT_EQ(driver.writes, c.writes);
    }
  }
}

}  // namespace
}  // namespace mv4700
