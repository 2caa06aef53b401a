// mv4700: the command line for Mirevantis 4700 readers, for scripts and
// production lines. The same core and backends as the window, no display.
#include <unistd.h>

#include <QCoreApplication>
#include <memory>

#include "backends/hidapi/hid_hidapi.h"
#include "backends/product_bench.h"
#include "backends/qtserial/pseudo_terminals.h"
#include "backends/qtserial/serial_qt.h"
#include "cli/cli.h"
#include "backends/qtserial/qt_thread_launcher.h"
#include "seams/clock.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("mv4700"));

  mv4700::HidapiLibrary hid;
  mv4700::QtSerialService serial;
  mv4700::SteadyClock clock;
  mv4700::cli::Devices devices{hid, serial, clock};
  devices.hidVersion = QString::fromStdString(mv4700::hidapiVersion());
  devices.useOnlyUsbPath = [&hid](const QString& path) { hid.setOnlyPath(path.toStdString()); };
  devices.useOnlySerialPath = [&serial](const QString& path) {
    serial.setOnlyPort(path.toStdString());
  };
  devices.bench = mv4700::productBenchDevices(std::make_shared<mv4700::QtThreadLauncher>());
  devices.unsearchedTerminals = [] {
    QStringList terminals;
    for (const std::string& path : mv4700::unsearchedPseudoTerminals(mv4700::ownTerminals()))
      terminals << QString::fromStdString(path);
    return terminals;
  };

  mv4700::cli::Io io;
  io.inIsTerminal = ::isatty(STDIN_FILENO) == 1;
  io.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
  return mv4700::cli::runCommandLine(QCoreApplication::arguments(), devices, io);
}
