/*
 * Runs the serial search against the mv4700-sim emulator, started once for each model and baud.
 * The emulator's path is listed as COM slot 3, SerialLink::Comsearch scans the slots, and the test
 * checks the status lines, the slot and baud index found, and the model flag in LinkShared. It
 * then sends one more command to show that the search leaves the port open and usable.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "backends/posixserial/posix_serial.h"
#include "link/serial_link.h"
#include "seams/clock.h"
#include "tests/backends/core_application.h"
#include "tests/support/recording_status_box.h"
#include "tests/support/simulated_reader.h"

namespace mv4700 {
namespace {

class SerialEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensureCoreApplication(); }
  void TearDown() override { ::unsetenv("MV4700_COM_PORTS"); }
};

TEST_F(SerialEndToEnd, TheSearchFindsTheEmulatorAtItsBaudOnItsSlot) {
  struct Case {
    QString model;
    int baud;
    QString found;
    int baudIndex;
  };
  const Case cases[] = {
      {"new", 115200, "Found NEW 4700-01 RS232 at com:  3 Baud: 115200", 9},
      {"old", 19200, "Found 4700 RS232 at com:  3 Baud: 19200", 6},
  };
  for (const Case& c : cases) {
    testing::SimulatedReader reader(MV4700_SIM_PATH,
                                    {"--model", c.model, "--baud", QString::number(c.baud)});
    ASSERT_FALSE(reader.path().isEmpty()) << "mv4700-sim did not start";
    ::setenv("MV4700_COM_PORTS", (",," + reader.path()).toStdString().c_str(), 1);
    PosixSerialService port;
    testing::RecordingStatusBox status;
    SteadyClock clock;
    LinkShared shared;
    SerialLink serial(port, status, clock, shared);

    serial.Comsearch();

    EXPECT_EQ(status.lines, QStringList({"Searching COM 1~16 for 4700... ", c.found}))
        << c.model.toStdString();
    EXPECT_EQ(serial.comPort, 3);
    EXPECT_EQ(serial.baudIndex, c.baudIndex);
    EXPECT_EQ(shared.newModel, c.model == "new");
    EXPECT_TRUE(port.portOpen());
    EXPECT_EQ(port.openPath(), reader.path().toStdString());

    // The port stays usable for the command that follows: identify once more.
    serial.txBytes = {0x1B, 0x00};
    serial.sendTxBytes();
    serial.Comwait(10, 1.0f);
    EXPECT_EQ(serial.rxDone, 1);
    // Closed before the next case starts its own emulator.
    serial.closePort();
  }
}

}  // namespace
}  // namespace mv4700
