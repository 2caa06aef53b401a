#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace mv4700::testing {

// mv4700 run as a script runs it: standard input is no terminal.
struct CliResult {
  int status = -1;
  QString out;
  QString err;
  QStringList errLines() const { return err.split(u'\n', Qt::SkipEmptyParts); }
};

// The environment mv4700 runs in, as NAME=value entries: this process's own
// without MV4700_COM_PORTS, or with it set to `comPorts`.
struct CliEnvironment {
  std::vector<std::string> entries;
};

inline CliEnvironment cliEnvironment(const QString& comPorts = {}, bool setPorts = false) {
  CliEnvironment env;
  for (char** e = environ; *e; ++e) {
    if (!std::string_view(*e).starts_with("MV4700_COM_PORTS=")) env.entries.emplace_back(*e);
  }
  if (setPorts) env.entries.push_back("MV4700_COM_PORTS=" + comPorts.toStdString());
  return env;
}

// A running mv4700 whose output is watched as it comes. Standard input is at
// its end from the start; `outputFile`, when given, takes standard output.
class CliProcess {
 public:
  explicit CliProcess(const QStringList& arguments, const CliEnvironment& env = cliEnvironment(),
                      const char* outputFile = nullptr) {
    std::vector<std::string> args{MV4700_CLI_PATH};
    for (const QString& a : arguments) args.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries = env.entries;
    std::vector<char*> envp;
    for (std::string& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputFile)
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile, O_WRONLY, 0);
    else
      posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // As a shell starts it: no signal blocked or ignored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
      pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
  }
  ~CliProcess() {
    if (pid_ > 0 && status_ == kRunning) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {outFd_, errFd_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  // Waits until `text` has appeared `times` times on standard output or error.
  bool waitFor(const QString& text, int times = 1, bool onError = true, int ms = 30000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    const auto seen = [&] { return (onError ? err() : out()).count(text) >= times; };
    while (!seen()) {
      if (!running()) {
        while (take(0)) {
        }
        return seen();
      }
      if (Clock::now() > end) return false;
      take(100);
    }
    return true;
  }
  bool waitForOut(const QString& text, int times = 1, int ms = 30000) {
    return waitFor(text, times, false, ms);
  }

  void interrupt() { ::kill(pid_, SIGINT); }

  // The exit status; -1 when a signal ended it or `ms` passed first.
  int finish(int ms = 30000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (running() && Clock::now() < end) take(50);
    if (running()) return -1;
    while (take(0)) {
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

  QString out() const { return QString::fromLocal8Bit(outBytes_); }
  QString err() const { return QString::fromLocal8Bit(errBytes_); }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int kRunning = -2;

  bool running() {
    if (status_ != kRunning || pid_ <= 0) return false;
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) status_ = raw;
    return status_ == kRunning;
  }

  // Reads what standard output and error got within `ms`; false once both
  // are at their end or nothing came.
  bool take(int ms) {
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (::poll(fds, 2, ms) <= 0) return false;
    bool got = false;
    for (pollfd& p : fds) {
      if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP))) continue;
      char chunk[4096];
      const ssize_t n = ::read(p.fd, chunk, sizeof chunk);
      int& fd = p.fd == outFd_ ? outFd_ : errFd_;
      if (n <= 0) {
        ::close(fd);
        fd = -1;
        continue;
      }
      (p.fd == outFd_ ? outBytes_ : errBytes_).append(chunk, static_cast<std::size_t>(n));
      got = true;
    }
    return got;
  }

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  int status_ = kRunning;
  std::string outBytes_;
  std::string errBytes_;
};

// mv4700 to its end (two minutes at most; then it is killed).
inline CliResult runCli(const QStringList& arguments, const CliEnvironment& env = cliEnvironment(),
                        const char* outputFile = nullptr) {
  CliProcess process(arguments, env, outputFile);
  CliResult result;
  result.status = process.finish(120000);
  result.out = process.out();
  result.err = process.err();
  return result;
}

}  // namespace mv4700::testing
