// mv4700: the command line for Mirevantis 4700 readers, for scripts and
// production lines. The same core and backends as the window, no display.
#include <unistd.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "backends/hidapi/hid_hidapi.h"
#include "backends/posixserial/posix_serial.h"
#include "backends/posixserial/pseudo_terminals.h"
#include "backends/product_bench.h"
#include "bench/thread_launcher.h"
#include "cli/cli.h"
#include "seams/clock.h"

int main(int argc, char** argv) {
  // System messages (a failed write's reason) in the user's language.
  std::setlocale(LC_ALL, "");
  const std::vector<std::string> arguments = mv4700::cli::argumentTexts(argc, argv);

  mv4700::HidapiLibrary hid;
  mv4700::PosixSerialService serial;
  mv4700::SteadyClock clock;
  mv4700::cli::Devices devices{hid, serial, clock};
  devices.hidVersion = mv4700::hidapiVersion();
  devices.useOnlyUsbPath = [&hid](const std::string& path) { hid.setOnlyPath(path); };
  devices.useOnlySerialPath = [&serial](const std::string& path) { serial.setOnlyPort(path); };
  devices.bench = mv4700::productBenchDevices(std::make_shared<mv4700::StdThreadLauncher>());
  devices.unsearchedTerminals = [] {
    return mv4700::unsearchedPseudoTerminals(mv4700::ownTerminals());
  };

  mv4700::cli::Io io;
  io.inIsTerminal = ::isatty(STDIN_FILENO) == 1;
  io.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
  return mv4700::cli::runCommandLine(arguments, devices, io);
}
