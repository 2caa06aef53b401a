#include "cli/cli.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/json_lines.h"
#include "cli/output.h"
#include "cli/run_all.h"
#include "cli/run_context.h"
#include "cli/signals.h"
#include "cli/stream_status_box.h"
#include "cli/terminal_dialogs.h"
#include "cli/watch_loop.h"
#include "link/device_session.h"
#include "seams/text.h"
#include "settings/code_tables.h"
#include "settings/entry_code.h"

#ifndef MV4700_VERSION
#error "MV4700_VERSION comes from the project's version, on the mv4700_cli target"
#endif

namespace mv4700::cli {

namespace {

void print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

std::string versionText(const Devices& devices) {
  std::string text = "mv4700 " MV4700_VERSION "\n" + devices.hidLibrary + " ";
  text += devices.hidVersion.empty() ? "unknown" : devices.hidVersion;
  text += '\n';
  return text;
}

// The USB device that --usb named, when it is not there. A serial port's
// search says so itself, with the port's failure number.
std::string missingDevice(const Invocation& inv, const Devices& devices) {
  if (!inv.usbPath.empty() && !devices.deviceExists(inv.usbPath)) return inv.usbPath;
  return {};
}

// The path with its links and dots resolved; empty when it is not there.
std::string canonicalPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(path, error);
  return error ? std::string() : canonical.string();
}

// A named device replaces the search: the other link is not searched, and
// the serial slots are that one port.
void chooseDevice(const Invocation& inv, Devices& devices, DeviceSession& session) {
  if (!inv.usbPath.empty()) {
    const std::string canonical = canonicalPath(inv.usbPath);
    devices.useOnlyUsbPath(canonical.empty() ? inv.usbPath : canonical);
    session.shared.serialSearch = false;
  }
  if (!inv.serialPath.empty()) {
    devices.useOnlySerialPath(inv.serialPath);
    session.serial.namedPort = inv.serialPath;
    session.shared.usbSearch = false;
  }
  session.serial.clearLineOnMiss = true;
  session.usb.completeCutCommandOnMiss = true;
  if (inv.baud) session.serial.fixedBaudCode = entryCode(baudTable(), decimalText(*inv.baud));
}

// The exit status once standard output had its last word: a write that
// failed is a file problem, named on one line; a closed pipe ends quietly.
int afterOutput(int status, const Output& output, const Io& io) {
  if (const int ending = SignalHandling::endingStatus()) return ending;
  const int failure = output.failed();
  if (failure == 0) return status;
  if (failure == EPIPE) return exit_status::kBrokenPipe;
  print(io.err,
        std::string("mv4700: cannot write standard output: ") + std::strerror(failure) + "\n");
  return exit_status::kFileProblem;
}

int run(const Invocation& inv, Devices& devices, const Io& io, Output& output) {
  StreamStatusBox status(io.err);
  if (const std::string missing = missingDevice(inv, devices); !missing.empty() && !inv.watch) {
    status.note("mv4700: no such device: " + missing);
    return exit_status::kNoReader;
  }
  TerminalDialogs dialogs(io, inv.yes, status);
  DeviceSession session(devices.hid, devices.serial, status, devices.clock);
  chooseDevice(inv, devices, session);
  RunContext run{inv, devices, io, session, status, dialogs, output};

  const int exitStatus = inv.all     ? runAll(run)
                         : inv.watch ? watchLoop(run, inv.runner)
                                     : inv.runner(run);
  status.finish();
  return exitStatus;
}

}  // namespace

std::vector<std::string> argumentTexts(int argc, const char* const* argv) {
  std::vector<std::string> texts;
  for (int i = 0; i < argc; ++i) texts.push_back(utf8(characters(argv[i])));
  return texts;
}

int runCommandLine(const std::vector<std::string>& arguments, Devices& devices, const Io& io) {
  const SignalHandling signalHandling;
  const ParsedArguments parsed = parseArguments(arguments);
  if (!parsed.invocation && parsed.help.empty() && !parsed.version) {
    print(io.err, "mv4700: " + parsed.error + "\nTry 'mv4700 --help'.\n");
    if (!parsed.json) return exit_status::kUsage;
    Output output(io.out, true);
    output.objectLine(usageErrorJson(parsed.command, parsed.error));
    return afterOutput(exit_status::kUsage, output, io);
  }
  Output output(io.out, parsed.invocation && parsed.invocation->json);
  if (!parsed.invocation) {
    output.text(parsed.version ? versionText(devices) : parsed.help);
    return afterOutput(exit_status::kDone, output, io);
  }

  const Invocation& inv = *parsed.invocation;
  int exitStatus = run(inv, devices, io, output);
  if (const int ending = SignalHandling::endingStatus()) exitStatus = ending;
  // --watch and --all print a line a reader and a tally; one that ended
  // before its first line still prints its one object.
  if ((!inv.watch && !inv.all) || !output.wroteObject()) {
    output.fields()["command"] = inv.command;
    output.fields()["exitStatus"] = exitStatus;
    output.finish();
  }
  return afterOutput(exitStatus, output, io);
}

}  // namespace mv4700::cli
