/*
 * Asks the bench's one-time questions through the shared command dialogs, wrapped so that each
 * OK/Cancel question starts with the list of readers.
 */
#include "bench/bench_questions.h"

#include "commands/commands.h"
#include "firmware/first_stage.h"
#include "seams/dialogs.h"

namespace mv4700 {

namespace {

std::string namesOf(const std::vector<BenchReader>& readers) {
  std::string names = "Readers:\n";
  // Example: readers named "USB a" and "RS232 COM2" give "Readers:\nUSB a\nRS232 COM2\n\n"; the
  // blank line parts the list from the question.
  for (std::size_t k = 0; k < readers.size(); ++k) names += (k == 0 ? "" : "\n") + readers[k].name;
  return names + "\n\n";
}

// The question of a single reader's command, with the readers named above it;
// the error boxes pass as they are.
class NamingReaders final : public Dialogs {
 public:
  NamingReaders(Dialogs& inner, std::string names) : inner_(inner), names_(std::move(names)) {}
  Answer show(Icon icon, Buttons buttons, const std::string& title,
              const std::string& text) override {
    // Only OkCancel boxes count as questions and get the names in front; boxes with other buttons,
    // error boxes among them, pass unchanged.
    return inner_.show(icon, buttons, title, buttons == Buttons::OkCancel ? names_ + text : text);
  }

 private:
  Dialogs& inner_;
  std::string names_;
};

}  // namespace

Outcome confirmBenchReset(Dialogs& dialogs, const std::vector<BenchReader>& readers) {
  NamingReaders naming(dialogs, namesOf(readers));
  // A false from confirmReset becomes Declined, never Failed.
  return confirmReset(naming) ? Outcome::Done : Outcome::Declined;
}

Outcome confirmBenchImage(FirmwareImage& image, Dialogs& dialogs,
                          const std::vector<BenchReader>& readers, const std::string& filePath) {
  NamingReaders naming(dialogs, namesOf(readers));
  return confirmFirmwareFile(image, naming, filePath);
}

bool confirmStopTransfers(Dialogs& dialogs) {
  const std::string title = "Firmware Update";
  const std::string text =
      "The firmware transfer is running. Stopping it leaves the reader without a working "
      "program until a new update finishes. Stop it?";
  // Any answer but OK, Cancel included, returns false.
  return dialogs.show(Dialogs::Icon::Exclamation, Dialogs::Buttons::OkCancel, title, text) ==
         Dialogs::Answer::Ok;
}

}  // namespace mv4700
