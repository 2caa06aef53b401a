#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mv4700::cli {

struct RunContext;
// One command on one reader; returns its exit status.
using Runner = int (*)(RunContext&);

// What the command line was asked to do.
struct Invocation {
  std::string command;  // list, read, write, reset, version, flash, test
  std::string usbPath;
  std::string serialPath;
  std::optional<int> baud;
  bool yes = false;
  bool json = false;
  bool watch = false;
  bool all = false;          // every reader on the bench at once
  std::string file;          // write: the settings file; flash: the image; read: -o
  bool verify = true;        // write: read the settings back and compare them
  bool rescue = false;       // flash: a reader left in its loader
  std::optional<int> count;  // test
  Runner runner = nullptr;   // the command's own, from the command table
};

struct ParsedArguments {
  std::optional<Invocation> invocation;
  std::string help;      // set when --help was asked for: print it and end
  bool version = false;  // --version: print the versions and end
  std::string error;     // set on a usage error
  std::string command;   // the command word as typed; empty when there is none
  bool json = false;     // --json is on the line: a usage error is printed as JSON too
};

// `arguments` starts with the program name; each is UTF-8 text.
ParsedArguments parseArguments(const std::vector<std::string>& arguments);

}  // namespace mv4700::cli
