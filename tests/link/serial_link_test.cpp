/*
 * Exercises SerialLink's search for a reader over emulated serial ports. SearchBench wires
 * together a test clock, the port emulator, a PortLog wrapper, a recording status box and shared
 * link state. The wrapper records each open attempt and each close. Each test attaches readers
 * with chosen ports, speeds, layouts or faults, then runs Comsearch, probe, Comwait or Comread. It
 * checks the logged opens, the status lines, the identify bytes each reader heard, and the port
 * and baud index the link settled on. Waits are read from the test clock, so all timings are
 * simulated seconds.
 */
#include "link/serial_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "link/permission_hint.h"
#include "sim/sim_serial.h"
#include "tests/support/recording_status_box.h"
#include "tests/support/test_clock.h"
#include "widgets/qt_bridge.h"

namespace mv4700 {
namespace {

using Kind = ReaderModel::Kind;

// The opening and not-found lines of a search over COM 1 to 16; a named-port search writes other
// lines.
const QString kSearching = "Searching COM 1~16 for 4700... ";
const QString kNotFound = "Can not find 4700 at com 1~16 with all baud rate!";
// Sent once for each speed tried, so comparing a reader's sentBytes with repeats of it shows how
// many speeds that reader heard.
const Bytes kIdentify{0x1B, 0x00};

// Concatenates times copies of bytes; zero or fewer copies gives an empty buffer.
Bytes repeated(const Bytes& bytes, int times) {
  Bytes all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), bytes.begin(), bytes.end());
  return all;
}

// The entries that hold `text`.
std::vector<std::string> holding(const std::vector<std::string>& entries, const std::string& text) {
  // Keeps the matching entries in their original order, so results can be compared as exact
  // sequences.
  std::vector<std::string> found;
  for (const std::string& e : entries)
    if (e.find(text) != std::string::npos) found.push_back(e);
  return found;
}

// Passes every call on to the ports and notes each open attempt ("COM3 9600")
// and each close.
class PortLog final : public SerialService {
 public:
  explicit PortLog(SerialService& inner) : inner_(inner) {}
  std::vector<std::string> calls;

  void setCommPort(int port) override { inner_.setCommPort(port); }
  int commPort() const override { return inner_.commPort(); }
  void setSettings(const std::string& s) override { inner_.setSettings(s); }
  std::string settings() const override { return inner_.settings(); }
  void setInputMode(int mode) override { inner_.setInputMode(mode); }
  int inBufferCount() override { return inner_.inBufferCount(); }
  void clearInBuffer() override { inner_.clearInBuffer(); }
  void clearOutBuffer() override { inner_.clearOutBuffer(); }
  // Logs before forwarding, so refused or failed opens are recorded too. The baud is the settings
  // text up to its first comma: "115200,n,8,1" on port 16 logs "COM16 115200".
  void setPortOpen(bool open) override {
    calls.push_back(open ? "COM" + std::to_string(commPort()) + " " +
                               settings().substr(0, settings().find(','))
                         : "close");
    inner_.setPortOpen(open);
  }
  bool portOpen() const override { return inner_.portOpen(); }
  void output(std::span<const std::uint8_t> bytes) override { inner_.output(bytes); }
  Bytes input() override { return inner_.input(); }
  void setReceiveHandler(std::function<void()> h) override { inner_.setReceiveHandler(h); }
  int lastError() const override { return inner_.lastError(); }
  void clearError() override { inner_.clearError(); }
  std::string lastOpenDenied() const override { return inner_.lastOpenDenied(); }

 private:
  SerialService& inner_;
};

// Sixteen emulated ports, logged, and a serial link searching them.
struct SearchBench {
  // Members are built in declaration order, and each later one takes earlier ones by reference, so
  // reordering them would hand over unbuilt objects.
  testing::TestClock clock;
  SimSerialService sim{clock};
  PortLog port{sim};
  testing::RecordingStatusBox status;
  LinkShared shared;
  // The link reaches the ports only through the log, so port.calls sees every open and close of a
  // search.
  SerialLink serial{port, status, clock, shared};
};

// Protected inheritance lets each TEST_F body use sim, port, status, shared and serial directly.
class SerialSearch : public ::testing::Test, protected SearchBench {};

TEST_F(SerialSearch, ReaderAt115200OnCom16IsFoundAfterAllOtherTries) {
  sim.attachReader(16, Kind::New, 115200);
  serial.Comsearch();

  // Speeds form the outer loop and ports the inner one, so COM 16 at 115200 is the 64th and last
  // open attempt.
  std::vector<std::string> expected;
  for (const char* baud : {"9600", "19200", "57600", "115200"})
    for (int com = 1; com <= 16; ++com)
      expected.push_back("COM" + std::to_string(com) + " " + baud);
  EXPECT_EQ(holding(port.calls, "COM"), expected);
  EXPECT_EQ(status.lines,
            QStringList({kSearching, "Found NEW 4700-01 RS232 at com:  16 Baud: 115200"}));
  EXPECT_EQ(serial.comPort, 16);
  // The tests expect baud index 0 for 9600, 6 for 19200, 8 for 57600 and 9 for 115200.
  EXPECT_EQ(serial.baudIndex, 9);
  EXPECT_TRUE(port.portOpen());
  EXPECT_EQ(sim.commPort(), 16);
  EXPECT_EQ(sim.settings(), "115200,n,8,1");
  // The reader heard the identify at each speed; it answered only at its own.
  EXPECT_EQ(sim.sentBytes(16), repeated(kIdentify, 4));
}

TEST_F(SerialSearch, TellsTheTwoLayoutsApart) {
  struct Case {
    Kind kind;
    int com;
    int baud;
    QString found;
    int baudIndex;
  };
  const Case cases[] = {
      {Kind::New, 3, 9600, "Found NEW 4700-01 RS232 at com:  3 Baud: 9600", 0},
      {Kind::Old, 3, 9600, "Found 4700 RS232 at com:  3 Baud: 9600", 0},
      {Kind::Old, 1, 19200, "Found 4700 RS232 at com:  1 Baud: 19200", 6},
      {Kind::New, 12, 57600, "Found NEW 4700-01 RS232 at com:  12 Baud: 57600", 8},
  };
  for (const Case& c : cases) {
    testing::TestClock clock;
    SimSerialService sim(clock);
    testing::RecordingStatusBox status;
    LinkShared shared;
    // Preset to the opposite of the expected value, so a search that left the flag untouched would
    // fail the check.
    shared.newModel = c.kind == Kind::Old;  // the search must set it either way
    SerialLink serial(sim, status, clock, shared);
    sim.attachReader(c.com, c.kind, c.baud);

    serial.Comsearch();

    EXPECT_EQ(status.lines, QStringList({kSearching, c.found})) << c.found.toStdString();
    EXPECT_EQ(shared.newModel, c.kind == Kind::New) << c.found.toStdString();
    EXPECT_EQ(serial.comPort, c.com);
    EXPECT_EQ(serial.baudIndex, c.baudIndex);
    EXPECT_TRUE(sim.portOpen());
  }
}

TEST_F(SerialSearch, AnswersThatAreNotAnIdentifyAreSkipped) {
  // Port 1: one byte too many, handed over with the reply in one packet by
  // a USB adapter. Port 2: busy. Port 3: garbled. Port 4: silent.
  sim.setAdapterLatency(0.016);
  // With the 16 ms adapter latency set just above, port 1's reply and its extra byte arrive in one
  // packet, so the answer is too long rather than merely late.
  sim.attachReader(1, Kind::New).faults().extraBytes = {'X'};
  sim.setPortBusy(2);
  sim.attachReader(3, Kind::New).faults().garble = true;
  sim.attachReader(4, Kind::Old).faults().silent = true;
  sim.attachReader(5, Kind::Old).faults().wrongIdentify = true;

  serial.Comsearch();

  // None of the five ports is accepted: busy, garbled, silent, over-long and wrong answers all
  // count as misses.
  EXPECT_EQ(status.lines, QStringList({kSearching, kNotFound}));
  EXPECT_EQ(serial.comPort, 0);
  // After a full miss the baud index stays at 9, the last speed tried.
  EXPECT_EQ(serial.baudIndex, 9);
  EXPECT_FALSE(port.portOpen());
  // Port 1 heard the identify at all four speeds, so a rejected answer does not end the sweep.
  EXPECT_EQ(sim.sentBytes(1), repeated(kIdentify, 4));
}

TEST_F(SerialSearch, NotFoundAfterAFindResetsThePort) {
  sim.attachReader(7, Kind::New, 19200);
  serial.Comsearch();
  ASSERT_EQ(serial.comPort, 7);
  ASSERT_TRUE(port.portOpen());

  sim.reader(7)->unplug();
  port.calls.clear();
  // With the reader gone, the second search must close the port left open by the first before it
  // tries any other. Afterwards comPort and baudIndex are back to their not-found values.
  serial.Comsearch();
  ASSERT_FALSE(port.calls.empty());
  EXPECT_EQ(port.calls.front(), "close") << "the port left open is closed first";
  EXPECT_EQ(serial.comPort, 0);
  EXPECT_EQ(serial.baudIndex, 9);
  EXPECT_FALSE(port.portOpen());
  EXPECT_EQ(status.lines.last(), kNotFound);
}

TEST_F(SerialSearch, ComwaitTakesExactlyNBytesInTime) {
  struct Case {
    const char* name;
    int n;
    float seconds;
    double replyDelay;
    double adapterLatency;  // 0: byte by byte; else one packet for the reply
    int rxDone;
    int rxBytes;
  };
  // The reader's reply is ten bytes. Byte by byte, a count of 9 is reached on the way, but a
  // single ten-byte packet overshoots it and counts as a timeout.
  const Case cases[] = {
      {"all ten in time", 10, 0.2f, 0.05, 0, 1, 10},
      {"all ten in time, in one packet", 10, 0.2f, 0.05, 0.016, 1, 10},
      {"a burst past n times out", 9, 0.2f, 0.05, 0.016, 0, 0},
      {"byte by byte, n is seen on the way", 9, 0.2f, 0.05, 0, 1, 9},
      {"too late", 10, 0.2f, 0.3, 0, 0, 0},
      {"more than the reader sends", 11, 0.2f, 0.05, 0, 0, 0},
  };
  for (const Case& c : cases) {
    testing::TestClock clock;
    SimSerialService sim(clock);
    testing::RecordingStatusBox status;
    LinkShared shared;
    SerialLink serial(sim, status, clock, shared);
    sim.attachReader(1, Kind::New);
    sim.setReplyDelay(c.replyDelay);
    sim.setAdapterLatency(c.adapterLatency);
    sim.setCommPort(1);
    sim.setPortOpen(true);
    // Stale bytes and rxDone 1 are set beforehand, so the failing cases show that Comwait clears
    // both.
    serial.rxBytes = {'o', 'l', 'd'};
    serial.rxDone = 1;

    serial.txBytes = kIdentify;
    serial.sendTxBytes();
    const double start = clock.peek();
    serial.Comwait(static_cast<std::int16_t>(c.n), c.seconds);

    EXPECT_EQ(serial.rxDone, c.rxDone) << c.name;
    EXPECT_EQ(serial.rxBytes.size(), static_cast<std::size_t>(c.rxBytes)) << c.name;
    if (c.rxDone == 0) {
      // A timeout takes at least the given seconds and less than 10 ms more.
      EXPECT_GE(clock.peek() - start, c.seconds) << c.name;
      EXPECT_LT(clock.peek() - start, c.seconds + 0.01) << c.name;
    }
  }
}

TEST_F(SerialSearch, ComreadWaitsHalfASecondAndTakesEverything) {
  sim.attachReader(1, Kind::New);
  sim.setReplyDelay(0.3);
  sim.setCommPort(1);
  sim.setPortOpen(true);
  serial.rxDone = 1;
  serial.txBytes = kIdentify;
  serial.sendTxBytes();
  // Two identifies are sent, so two ten-byte replies queue behind the 0.3 s reply delay.
  serial.sendTxBytes();

  const double start = clock.peek();
  serial.Comread();
  // Comread waits a fixed half second and then takes everything buffered, here both replies, 20
  // bytes.
  EXPECT_GE(clock.peek() - start, 0.5);
  EXPECT_EQ(serial.rxBytes.size(), 20u);
  EXPECT_EQ(serial.rxDone, 1) << "Comread leaves rxDone alone";

  serial.Comread();
  // The first call drained the buffer, so the second call finds nothing.
  EXPECT_TRUE(serial.rxBytes.empty());
}

TEST(SerialSettingsText, BaudWithNoParityEightDataBitsOneStopBit) {
  EXPECT_EQ(serialSettingsText("9600"), "9600,n,8,1");
  EXPECT_EQ(serialSettingsText("115200"), "115200,n,8,1");
}

TEST_F(SerialSearch, AFixedSpeedIsTheOnlyOneTried) {
  sim.attachReader(2, Kind::New, 57600);
  serial.fixedBaudCode = 9;  // 115200
  serial.Comsearch();
  EXPECT_EQ(serial.comPort, 0);
  // With code 9, all 16 ports are tried at 115200 only, so the reader at 57600 on port 2 is
  // missed.
  EXPECT_EQ(holding(port.calls, " 115200").size(), 16u);
  EXPECT_EQ(holding(port.calls, "COM").size(), 16u) << "no other speed";
  EXPECT_EQ(status.lines, QStringList({kSearching, kNotFound}));

  serial.fixedBaudCode = 8;  // 57600
  serial.Comsearch();
  EXPECT_EQ(serial.comPort, 2);
}

TEST_F(SerialSearch, ASearchTurnedOffOpensNothingAndSaysNothing) {
  sim.attachReader(1, Kind::New);
  shared.serialSearch = false;
  // With serialSearch off, Comsearch opens no port and writes no status line, even with a reader
  // on port 1.
  serial.Comsearch();
  EXPECT_EQ(serial.comPort, 0);
  EXPECT_TRUE(port.calls.empty());
  EXPECT_TRUE(status.transcript.isEmpty());
}

// A port a front end named sits in COM 1: only that slot is asked, the lines
// name the port and the speeds, and a port that is not there or refuses ends
// the search at its first try, with the failure number.
TEST(NamedPortSearch, AsksOnlyTheNamedPortAndNamesItInItsLines) {
  enum class Port { Reader, Empty, Busy, Denied };
  struct Case {
    Port port;
    std::optional<int> fixedBaudCode;
    QStringList lines;  // after the search line
    std::vector<std::string> opens;
  };
  // The named port is mapped to slot 1, which is why only COM1 opens appear in the log.
  const std::string name = "/dev/ttyUSB7";
  const QString all = "Searching /dev/ttyUSB7 for 4700 at all speeds... ";
  const QString refused =
      "Can not open /dev/ttyUSB7: access refused, or held by another program 102";
  // Without a fixed speed the search stops at the first speed that answers: 9600, 19200, then
  // 57600. A fixed code 0 tries 9600 only. A missing, busy or denied port ends at the first open.
  // A denied port also adds the permission hint for the emulated port's own path.
  const Case cases[] = {
      {Port::Reader,
       {},
       {all, "Found NEW 4700-01 RS232 at /dev/ttyUSB7 Baud: 57600"},
       {"COM1 9600", "COM1 19200", "COM1 57600"}},
      {Port::Reader,
       0,
       {"Searching /dev/ttyUSB7 for 4700 at 9600 baud... ",
        "Can not find 4700 on /dev/ttyUSB7 at 9600 baud!"},
       {"COM1 9600"}},
      {Port::Empty, {}, {all, "Can not open /dev/ttyUSB7: no such device 101"}, {"COM1 9600"}},
      {Port::Busy, {}, {all, refused}, {"COM1 9600"}},
      {Port::Denied,
       {},
       {all, refused, QString::fromStdString(serialPermissionHint("/dev/ttyS-sim1"))},
       {"COM1 9600"}},
  };
  for (const Case& c : cases) {
    SearchBench bench;
    if (c.port == Port::Reader) bench.sim.attachReader(1, Kind::New, 57600);
    // A reader behind another slot is never reached.
    bench.sim.attachReader(2, Kind::New, 9600);
    if (c.port == Port::Busy) bench.sim.setPortBusy(1);
    if (c.port == Port::Denied) bench.sim.setPortDenied(1);
    bench.serial.namedPort = name;
    bench.serial.fixedBaudCode = c.fixedBaudCode;
    bench.serial.Comsearch();
    EXPECT_EQ(bench.status.lines, c.lines);
    EXPECT_EQ(holding(bench.port.calls, "COM"), c.opens) << c.lines.join('|').toStdString();
    // comPort is 1 only when the reader is there and no fixed speed excludes its 57600.
    EXPECT_EQ(bench.serial.comPort, c.port == Port::Reader && !c.fixedBaudCode ? 1 : 0);
  }
}

TEST_F(SerialSearch, ProbeAsksOnePortAtOneSpeed) {
  sim.attachReader(5, Kind::Old, 19200);
  // probe takes a port and a baud index. Index 0 (9600) misses the 19200 reader, and index 6 finds
  // it.
  EXPECT_FALSE(serial.probe(5, 0));
  EXPECT_TRUE(serial.probe(5, 6));
  EXPECT_FALSE(shared.newModel);
  EXPECT_TRUE(port.portOpen());
  // The failed probe closes its port before the next one opens. The successful probe leaves the
  // port open and writes no status.
  EXPECT_EQ(port.calls, (std::vector<std::string>{"COM5 9600", "close", "COM5 19200"}));
  EXPECT_TRUE(status.transcript.isEmpty());
}

// A reader cut off in the middle of a command keeps collecting it: without
// the line cleared no search finds it; with it, the first search does, and
// a reader with nothing pending never hears the filler.
TEST_F(SerialSearch, AReaderCutOffMidCommandIsFoundOnceTheLineIsCleared) {
  // Passing the length keeps the embedded zero byte; without it, the array would end at that byte.
  const QByteArray writeHeader("\x1B\x1D\x00\x10\x1F", 5);
  struct Case {
    const char* name;
    QByteArray pending;
    int baud;
  };
  const Case cases[] = {
      {"write header only", writeHeader, 9600},
      {"write missing one byte", writeHeader + QByteArray(30, 'A'), 9600},
      {"write missing two bytes", writeHeader + QByteArray(29, 'A'), 57600},
      {"write half way", writeHeader + QByteArray(12, 'A'), 115200},
  };
  for (const Case& c : cases) {
    for (const bool clearing : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (clearing ? ", cleared" : ", not cleared"));
      SimSerialService ports{clock};
      LinkShared linkShared;
      testing::RecordingStatusBox lines;
      SerialLink link{ports, lines, clock, linkShared};
      link.clearLineOnMiss = clearing;
      // The reader on port 3 starts out holding a partial command sent at its own speed, so its
      // line is mid-command when the search begins.
      ports.attachReader(3, Kind::New, c.baud).receiveSerial(bytes(c.pending), c.baud);
      link.Comsearch();
      // Only with clearLineOnMiss does the search find port 3. Either way the status box gets
      // exactly the search line and the result line.
      EXPECT_EQ(link.comPort, clearing ? 3 : 0);
      EXPECT_EQ(lines.lines.size(), 2);
    }
  }
  // A port named by the front end is cleared the same way.
  {
    SimSerialService ports{clock};
    LinkShared linkShared;
    testing::RecordingStatusBox lines;
    SerialLink link{ports, lines, clock, linkShared};
    link.clearLineOnMiss = true;
    link.namedPort = "/dev/ttyUSB0";
    ports.attachReader(1, Kind::New, 57600).receiveSerial(bytes(writeHeader), 57600);
    // With a named port, clearing the line still lets the first search find the reader in slot 1.
    link.Comsearch();
    EXPECT_EQ(link.comPort, 1);
  }
  sim.attachReader(4, Kind::New, 19200);
  serial.clearLineOnMiss = true;
  // A reader with nothing pending, at 19200 on port 4, must hear only the identify at each speed
  // tried, and no filler bytes.
  serial.Comsearch();
  EXPECT_EQ(serial.comPort, 4);
  EXPECT_EQ(sim.sentBytes(4), repeated(kIdentify, 2)) << "9600, then 19200";
}

}  // namespace
}  // namespace mv4700
