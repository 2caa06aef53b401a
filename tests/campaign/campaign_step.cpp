/*
 * Runs one serial step of the campaign against an emulated reader process and judges what it left
 * behind. run starts a fresh reader at a random speed, writes the step's files, sets
 * askedSettings_ or askedVersion_, and switches the fault's lines on. It then runs mv4700 as a
 * process, or the bench's job, while a callback on elapsed time and standard error triggers the
 * hangup, the rescue's power cycle, and the test's touches and Ctrl+C. Afterwards it clears the
 * fault, replugs, and calls checkReader for a fault-free view of the reader. checkStep compares
 * that view with the run and the asked values to reach a verdict.
 */
#include "tests/campaign/campaign_step.h"

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <array>

#include "settings/plain_fields.h"
#include "settings/settings_file.h"
#include "sim/sample_image.h"
#include "tests/campaign/campaign_bench_job.h"
#include "tests/support/sample_fields.h"
#include "widgets/qt_bridge.h"

namespace mv4700::testing {

// A file that cannot be opened reads as empty, which looks the same as an empty file.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written; empty bytes give an empty file and
// true.
bool putBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

namespace {

const QString kButtonId = QStringLiteral("0123456789ABCDEF");
const QByteArray kBaseVersion = "CAMP 0.0";
// The identify costs 0.2 s at each of four speeds; a search that finds
// nothing clears the line (the filler's wire time and 0.2 s a speed) and
// searches again; a process starts in well under a second. Generous: a
// bound catches a hang, it measures nothing.
constexpr double kSearch = 3 * 4 * 0.3 + 2;
// A version counts once two reads agree: up to three reads, each searching.
constexpr double kVersionRead = 3 * kSearch + 3;
// With kSearch = 3 × 4 × 0.3 + 2 = 5.6 s and kVersionRead = 3 × 5.6 + 3 = 19.8 s, this is 20 + 1 +
// 19.8 + 1 = 41.8 s.
constexpr double kVerifyWait = 20 + 1 + kVersionRead + 1;
constexpr double kRescueWait = 60;
// Adds up to 13 s.
constexpr double kLoaderSteps = 1 + 6 + 1 + 1 + 2 + 2;

void settle() {
  // A fixed 60 ms of wall time, taken after lines go to the emulator and after a command, before
  // the next command uses the port.
  QThread::msleep(60);
}

}  // namespace

CampaignBench::CampaignBench() {
  // Written once per bench; checkReader's rescue puts it back on a reader whose settings cannot be
  // read.
  baseImage_ = dir_.filePath("base.bin");
  putBytes(baseImage_, qtBytes(makeSampleImage(kImageFrames, kBaseVersion.toStdString())));
}

void CampaignBench::startReader(int baud) {
  // The old emulator is destroyed before the new one is built, so the two never both hold the port
  // path.
  reader_.reset();
  reader_ = std::make_unique<CampaignReader>(
      dir_.filePath("port"),
      QStringList{"--boot-seconds", "1.2", "--id", kButtonId, "--version",
                  QString::fromLatin1(kBaseVersion), "--baud", QString::number(baud)});
  // A new reader holds the base version, so the version known from an earlier step no longer
  // applies.
  knownVersion_ = QString::fromLatin1(kBaseVersion);
}

QByteArray randomSettingsFile(std::mt19937& random) {
  PlainFields fields;
  // Kind 0 keeps the defaults and 1 gives the worked example; 2 and 3 give non-defaults with Text1
  // set to 0–3 random capitals, such as "QX" or "".
  const int kind = std::uniform_int_distribution<int>(0, 3)(random);
  if (kind == 1) fields = workedExampleFields();
  if (kind >= 2) {
    setNonDefaults(fields);
    const int length = std::uniform_int_distribution<int>(0, 3)(random);
    std::string prefix;
    for (int k = 0; k < length; ++k)
      prefix += static_cast<char>('A' + std::uniform_int_distribution<int>(0, 25)(random));
    fields.setText(Field::Text1, prefix);
  }
  // Empty when settingsFileBytes has no file for the fields.
  return qtBytes(settingsFileBytes(fields).value_or(Bytes()));
}

// A transfer stopped by two presses of Ctrl+C leaves the reader in its
// loader; where it finished first, the program is taken away.
void CampaignBench::leaveInLoader(const QString& image) {
  int presses = 0;
  const CommandRun stopped =
      runMv4700({"--serial", reader_->port(), "--yes", "flash", image}, kSearch + kLoaderSteps + 30,
                [&](double, const QString& err, QProcess& process) {
                  // SIGINT goes out once on each of the first two callbacks whose standard error
                  // contains "Writing:", so the second press follows as soon as the output is seen
                  // again.
                  if (presses < 2 && err.contains("Writing:")) {
                    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
                    ++presses;
                  }
                });
  // Exit status 130 means the presses stopped the transfer; any other status means it ended first,
  // and the emulator is told to start in its loader.
  if (stopped.status != 130) reader_->say("start-in-loader");
  settle();
}

CommandRun CampaignBench::rescue(const QString& image, double bound, bool cut) {
  double typedAt = -1;
  return runMv4700({"--serial", reader_->port(), "--yes", "flash", "--rescue", image}, bound,
                   [&](double seconds, const QString& err, QProcess&) {
                     // The first time the prompt shows, that time is kept; with cut, the reader is
                     // unplugged then and replugged on the first callback more than 0.3 s later.
                     // Clearing cut makes the replug happen once.
                     if (typedAt < 0 && err.contains("waiting for its loader")) {
                       typedAt = seconds;
                       if (cut) reader_->say("unplug");
                     } else if (typedAt >= 0 && seconds > typedAt + 0.3 && cut) {
                       reader_->say("replug");
                       cut = false;
                     }
                   });
}

// Fault-free: the version, with a rescue where the program is gone, then
// the settings.
CampaignBench::Known CampaignBench::checkReader(bool versionAsked) {
  Known known;
  const QString check = dir_.filePath("check.mvs");
  const auto readSettings = [&] {
    QFile::remove(check);
    return runMv4700({"--serial", reader_->port(), "read", "-o", check}, kSearch + 3);
  };
  // The first fault-free command must find the reader, even one cut off in
  // the middle of a command: only a reader without its program needs more.
  CommandRun read = readSettings();
  if (read.status != 0) {
    known.rescued = true;
    const CommandRun back = rescue(baseImage_, kRescueWait + kLoaderSteps + kVerifyWait + 30, true);
    if (back.status != 0) {
      known.problem = "unrecoverable: read: " + read.lastErrLine() + "; rescue exit " +
                      QString::number(back.status) + ": " + back.lastErrLine();
      return known;
    }
    // After the rescue the reader holds the base image's version.
    knownVersion_ = QString::fromLatin1(kBaseVersion);
    read = readSettings();
  }
  // The version is read only when the step was a flash or rescue, or when no version is known; a
  // failed read clears it, and the check below then reports it.
  if (read.status == 0 && (versionAsked || knownVersion_.isEmpty())) {
    const CommandRun version = runMv4700({"--serial", reader_->port(), "version"}, kVersionRead);
    knownVersion_ = version.status == 0 ? version.out.trimmed() : QString();
  }
  if (read.status != 0 || knownVersion_.isEmpty()) {
    known.problem = "unrecoverable: " + read.lastErrLine();
    return known;
  }
  known.answered = true;
  known.version = knownVersion_;
  known.settings = fileBytes(check);
  return known;
}

QString CampaignBench::checkStep(const Plan& plan, const CommandRun& run, const Known& known) {
  // The checks run in order of severity. A hang, a crash, a leftover process, a failure without a
  // status line, a bad or partial output file and any stray file in the step folder each come
  // before the reader's own state is looked at.
  if (run.hung) return "hang";
  if (run.status < 0) return "crash";
  if (!childProcesses(reader_->processId()).isEmpty()) return "process left over";
  if (run.status != 0 && run.lastErrLine().isEmpty()) return "failure without a status line";
  const QString out = stepPath("out.mvs");
  // Only judged when the fault-free read succeeded, because known.settings is empty otherwise.
  if (plan.command == Command::Read && QFile::exists(out) && fileBytes(out) != known.settings &&
      known.answered)
    return run.status == 0 ? "false success: the file is not the reader's settings"
                           : "partial file left";
  const QStringList expected{"in.mvs", "out.mvs", "fw.bin"};
  for (const QString& name : QDir(stepPath({})).entryList(QDir::Files | QDir::Hidden))
    if (!expected.contains(name)) return "file left behind: " + name;
  if (!known.answered) return known.problem;
  // A failed command under a fault is acceptable once it left the reader answering and no stray
  // files.
  if (run.status != 0) return "ok";

  switch (plan.command) {
    case Command::Write:
    case Command::Reset:
      if (known.settings != askedSettings_)
        return "false success: the reader does not hold the settings";
      break;
    case Command::Version:
      if (run.out.trimmed() != known.version) return "false success: version " + run.out.trimmed();
      break;
    case Command::Flash:
    case Command::Rescue:
      // A reader that needed a rescue only holds the base image, so a reported success counts as
      // false even if the versions match.
      if (known.rescued || known.version != askedVersion_)
        return "false success: the reader reports " + known.version;
      break;
    case Command::Test:
      // The lines are the IDs as the reader's settings format them.
      if (!interrupted_ && run.out.split(u'\n', Qt::SkipEmptyParts).size() != plan.count)
        return "false success: not " + QString::number(plan.count) + " IDs";
      break;
    case Command::Read:
      break;
  }
  return "ok";
}

StepOutcome CampaignBench::run(const Plan& plan, int step, std::mt19937& random) {
  random_ = &random;
  static constexpr std::array<int, 4> kSpeeds{9600, 19200, 57600, 115200};
  // One of 9600, 19200, 57600 or 115200 baud, from the step's generator.
  startReader(kSpeeds[std::uniform_int_distribution<int>(0, kSpeeds.size() - 1)(random)]);
  if (!reader_->started()) return {-1, 0, "mv4700-sim did not start"};
  // Emptied and created anew, so any file found there afterwards came from this step.
  QDir(stepPath({})).removeRecursively();
  QDir().mkpath(stepPath({}));
  QStringList arguments{"--serial", reader_->port()};
  double bound = kSearch + 3;
  askedSettings_.clear();
  askedVersion_.clear();
  interrupted_ = false;
  const QString image = stepPath("fw.bin");
  switch (plan.command) {
    case Command::Write:
      askedSettings_ = randomSettingsFile(random);
      putBytes(stepPath("in.mvs"), askedSettings_);
      arguments << "write" << stepPath("in.mvs");
      bound = 2 * kSearch + 4;
      break;
    case Command::Read:
      arguments << "read"
                << "-o" << stepPath("out.mvs");
      break;
    case Command::Reset:
      askedSettings_ = qtBytes(*settingsFileBytes(PlainFields()));
      arguments << "--yes"
                << "reset";
      // The reset, then its read back.
      bound = 2 * kSearch + 4;
      break;
    case Command::Version:
      bound = kVersionRead;
      break;
    case Command::Flash:
    case Command::Rescue:
      // Step 1234 flashes "CAMP 12.34" and step 5 "CAMP 0.5", so each step's image version differs
      // from the base "CAMP 0.0" and from the others.
      askedVersion_ = QStringLiteral("CAMP %1.%2").arg(step / 100).arg(step % 100);
      putBytes(image, qtBytes(makeSampleImage(kImageFrames, str(askedVersion_))));
      arguments << "--yes"
                << "flash";
      if (plan.command == Command::Rescue) arguments << "--rescue";
      arguments << image;
      // One wait of the transfer can end without an answer: it then stops.
      bound = kSearch + kLoaderSteps + kImageFrames * 0.03 + kVerifyWait + 10;
      if (plan.command == Command::Rescue) {
        bound += kRescueWait;
        // The reader is put into its loader before the fault's lines go on, so the rescue finds it
        // there.
        leaveInLoader(image);
      }
      break;
    case Command::Test:
      arguments << "test"
                << "--count" << QString::number(plan.count);
      bound = kSearch + plan.count * 1.0 + 10;
      break;
  }
  // Added after the switch, once the global "--serial" option is already in the list.
  if (plan.command == Command::Version) arguments << "version";
  bound += plan.fault.extraSeconds;

  // Fault lines go on before the command starts, and settle lets them take effect.
  for (const QByteArray& line : plan.fault.on) reader_->say(line);
  settle();
  bool hungUp = false;
  double seenAt = -1;
  int typed = 0;
  double cutAt = -1;
  // Called only from the run's callback, so the hangup lands on the first callback at or after
  // hangupAfter and is sent once.
  const auto hangUpWhenDue = [&](double seconds) {
    if (!hungUp && plan.fault.hangupAfter >= 0 && seconds >= plan.fault.hangupAfter) {
      reader_->say("hangup");
      hungUp = true;
    }
  };
  // The bench searches before its job searches again.
  const CommandRun run =
      plan.bench
          ? runBenchJob(plan.command, reader_->port(),
                        plan.command == Command::Flash ? image : stepPath("in.mvs"),
                        bound + kSearch, hangUpWhenDue)
          : runMv4700(arguments, bound, [&](double seconds, const QString& err, QProcess& process) {
              hangUpWhenDue(seconds);
              if (plan.command == Command::Rescue) {
                if (cutAt < 0 && err.contains("waiting for its loader")) {
                  cutAt = seconds;
                  reader_->say("unplug");
                } else if (cutAt >= 0 && typed == 0 && seconds > cutAt + 0.3) {
                  reader_->say("replug");
                  typed = 1;
                }
              }
              if (plan.command == Command::Test) {
                if (seenAt < 0 && err.contains("*** Testing")) seenAt = seconds;
                if (seenAt < 0) return;
                // A touch, and the button taken away half a second later.
                if (typed < 2 * plan.count && seconds > seenAt + 0.5 * (typed + 1)) {
                  reader_->say(typed % 2 == 0 ? "touch" : "remove");
                  ++typed;
                }
                // The IDs did not all come: the operator gives up with Ctrl+C.
                if (!interrupted_ && seconds > seenAt + plan.count + 5) {
                  ::kill(static_cast<pid_t>(process.processId()), SIGINT);
                  interrupted_ = true;
                }
              }
            });
  for (const QByteArray& line : plan.fault.off) reader_->say(line);
  // A hangup always needs a replug; it is sent here only when the off lines do not already include
  // one.
  if (hungUp && !plan.fault.off.contains("replug")) reader_->say("replug");
  // Without the link the step ends here, before checkReader, with status -1.
  if (hungUp && !reader_->waitForLink(5000)) return {-1, run.seconds, "the port did not come back"};
  settle();

  StepOutcome outcome;
  outcome.status = run.status;
  outcome.seconds = run.seconds;
  const Known known =
      checkReader(plan.command == Command::Flash || plan.command == Command::Rescue);
  outcome.rescued = known.rescued;
  outcome.verdict = checkStep(plan, run, known);
  // The emulator is stopped at the end of every step, so each step starts with a fresh reader.
  reader_.reset();
  return outcome;
}

}  // namespace mv4700::testing
