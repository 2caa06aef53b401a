/*
 * Probes every COM slot in parallel, one worker thread per slot, and gathers the readers that
 * answer plus hints for refused ports. Each thread builds its own serial service and clock and
 * writes into its slot's entry of an array. The calling thread reads an entry only after joining
 * that slot's thread, so answers come back in slot order.
 */
#include "bench/parallel_probe.h"

#include <algorithm>
#include <array>
#include <memory>

#include "bench/worker_thread.h"
#include "link/permission_hint.h"
#include "link/serial_link.h"
#include "link/serial_service.h"
#include "seams/clock.h"
#include "seams/status_box.h"

namespace mv4700 {

namespace {

// One slot's result: the reader found there, if any, and the refusal text later turned into a
// permission hint.
struct SlotAnswer {
  std::optional<ListedReader> reader;
  std::string denied;
};

SlotAnswer probeSlot(int port, SerialService& service, Clock& clock,
                     std::optional<int> onlyBaudCode) {
  SilentStatusBox quiet;
  LinkShared shared;
  SerialLink link(service, quiet, clock, shared);
  link.fixedBaudCode = onlyBaudCode;
  const SerialLink::SlotProbe probe = link.probeSlot(port);
  SlotAnswer answer;
  answer.denied = probe.denied;
  // A baud code means the slot answered; the reader is recorded from the link's shared state
  // before the port is closed.
  if (probe.baudCode) {
    answer.reader = ListedReader{
        false, service.openPath(), port, baudText(*probe.baudCode), shared.newModel, {}};
    link.closePort();
  }
  return answer;
}

}  // namespace

std::vector<ListedReader> probeSerialSlots(const BenchDevices& devices,
                                           std::optional<int> onlyBaudCode,
                                           std::vector<std::string>* hints,
                                           const std::function<bool(int slot)>& skip) {
  // Indexed by port minus one for ports 1 to kComSlots; a skipped slot keeps a null thread and an
  // empty answer.
  std::array<SlotAnswer, kComSlots> answers;
  std::array<std::unique_ptr<WorkerThread>, kComSlots> threads;
  for (int port = 1; port <= kComSlots; ++port) {
    if (skip && skip(port)) continue;
    SlotAnswer& answer = answers[port - 1];
    // Each slot's port lives and dies on its own thread.
    threads[port - 1] =
        std::make_unique<WorkerThread>(*devices.threads, [&answer, port, &devices, onlyBaudCode] {
          const std::unique_ptr<SerialService> service = devices.port({}, 0);
          const std::unique_ptr<Clock> clock = devices.clock();
          answer = probeSlot(port, *service, *clock, onlyBaudCode);
        });
  }
  std::vector<ListedReader> found;
  for (int port = 1; port <= kComSlots; ++port) {
    if (!threads[port - 1]) continue;
    threads[port - 1]->join();
    const SlotAnswer& answer = answers[port - 1];
    if (answer.reader) found.push_back(*answer.reader);
    // Sixteen refused ports with the same hint still add it once.
    if (!answer.denied.empty()) noteHintOnce(hints, serialPermissionHint(answer.denied));
  }
  return found;
}

void noteHintOnce(std::vector<std::string>* hints, const std::string& hint) {
  // A null list or an empty hint is ignored; first-seen order is kept.
  if (hints && !hint.empty() && std::find(hints->begin(), hints->end(), hint) == hints->end())
    hints->push_back(hint);
}

}  // namespace mv4700
