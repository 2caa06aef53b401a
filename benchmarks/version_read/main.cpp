// Times the version read that mv4700 counts (a first read as the menu's, then
// reads on the same open port until two agree) against one read, in process
// on the product serial backend against mv4700-sim at wire time, and
// `mv4700 --serial PATH version` as a child process. The control is one read
// followed by a known 0.10 s sleep: it must show 0.10 s more than one read.
//
//   benchmark_version_read [rounds [baud]]
#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "backends/posixserial/posix_serial.h"
#include "benchmarks/arguments.h"
#include "commands/commands.h"
#include "commands/confirmed_version.h"
#include "link/device_session.h"
#include "seams/clock.h"
#include "seams/status_box.h"
#include "sim/sim_hid.h"
#include "tests/support/simulated_reader.h"

using namespace mv4700;
using Steady = std::chrono::steady_clock;

namespace {

constexpr char kUsage[] =
    "usage: benchmark_version_read [rounds [baud]]\n"
    "Reads the version of one reader of mv4700-sim --wire-time at baud (default\n"
    "9600) rounds times each way (default 5): one read as the menu's, the control\n"
    "(one read and a 0.10 s sleep), the counted read mv4700 makes (in process),\n"
    "and 'mv4700 --serial PATH version' as a child process; prints the medians\n"
    "and each against one read.\n";

constexpr double kControlSeconds = 0.10;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One in-process read on a session of its own, on the product's port.
double timedRead(const QString& path, const std::function<Outcome(DeviceSession&)>& read) {
  SteadyClock clock;
  SimHidLibrary noUsb(clock);
  PosixSerialService port;
  port.setOnlyPort(path.toStdString());
  SilentStatusBox quiet;
  DeviceSession session(noUsb, port, quiet, clock);
  session.serial.namedPort = path.toStdString();
  const Steady::time_point start = Steady::now();
  const Outcome outcome = read(session);
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  return outcome == Outcome::Done ? seconds : -1;
}

double timedProcess(const QString& path) {
  QProcess tool;
  const Steady::time_point start = Steady::now();
  tool.start(QStringLiteral(MV4700_CLI_PATH), {"--serial", path, "version"});
  if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return -1;
  return std::chrono::duration<double>(Steady::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<int> numbers =
      bench::numbersOrExit(argc, argv, kUsage, {{5, 1, 100}, {9600, 9600, 115200}});
  const int rounds = numbers[0];
  const int baud = numbers[1];
  QCoreApplication app(argc, argv);
  testing::SimulatedReader sim(MV4700_SIM_PATH, {"--wire-time", "--baud", QString::number(baud)});
  if (sim.path().isEmpty()) {
    std::fprintf(stderr, "mv4700-sim did not start\n");
    return 1;
  }
  const QString path = sim.path();
  const auto once = [](DeviceSession& s) { return readVersion(s); };
  const auto control = [](DeviceSession& s) {
    const Outcome outcome = readVersion(s);
    s.clock.sleepUntil(s.clock.seconds() + kControlSeconds);
    return outcome;
  };
  std::vector<double> one, withControl, counted, process;
  for (int r = 0; r < rounds; ++r) {
    // Interleaved, so a slow moment of the machine falls on every kind alike.
    one.push_back(timedRead(path, once));
    withControl.push_back(timedRead(path, control));
    counted.push_back(timedRead(path, readConfirmedVersion));
    process.push_back(timedProcess(path));
    for (const std::vector<double>* v : {&one, &withControl, &counted, &process})
      if (v->back() < 0) {
        std::fprintf(stderr, "a read failed in round %d\n", r + 1);
        return 1;
      }
  }
  const double base = median(one);
  std::printf("version read at %d baud, wire time, %d round(s), medians:\n", baud, rounds);
  std::printf("%-44s %7s %7s\n", "", "wall s", "x one");
  const auto row = [base](const char* name, double seconds) {
    std::printf("%-44s %7.3f %7.3f\n", name, seconds, seconds / base);
  };
  row("one read (the menu's)", base);
  row("control: one read + 0.10 s", median(withControl));
  row("counted read (mv4700 version, in process)", median(counted));
  row("mv4700 --serial PATH version (process)", median(process));
  return 0;
}
