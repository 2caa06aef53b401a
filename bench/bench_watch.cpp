#include "bench/bench_watch.h"

#include <algorithm>
#include <list>
#include <map>

#include "bench/worker_thread.h"
#include "link/reader_presence.h"
#include "seams/clock.h"
#include "seams/qt_bridge.h"  // Bridge for ListedReader's port chain; goes when link/ speaks std::string.

namespace mv4700 {

namespace {

// One reader the watch has met, under the name it answers by.
struct Met {
  BenchReader reader;
  BenchEnd end;
  std::unique_ptr<WorkerThread> thread;  // while it is served, and until its end is taken
  ReaderAbsence absence{0};
  bool ended = false;
};

// Who a reader is: a USB reader is its port chain, which it keeps when it
// comes back on another node after its update; else the name it answers by.
std::string identity(const BenchReader& reader) {
  if (reader.where.usb && !str(reader.where.location).empty())
    return "USB at " + str(reader.where.location);
  return reader.name;
}

}  // namespace

std::vector<BenchEnd> BenchWatch::watch(const ReaderJob& job, const std::function<bool()>& stop,
                                        double pollSeconds) {
  std::list<Met> met;  // stable addresses: the threads hold their reader and end
  std::map<std::string, Met*> byIdentity;
  std::vector<BenchEnd> ends;
  int started = 0;
  const auto collect = [&](Met& m) {
    if (m.ended || !m.thread || !m.thread->finished()) return;
    m.thread->join();
    m.ended = true;
    ends.push_back(m.end);
  };
  while (!stop()) {
    BenchBusy busy;
    for (Met& m : met) {
      collect(m);
      if (m.ended) continue;
      if (m.reader.where.usb && !str(m.reader.where.location).empty())
        busy.usbChains.insert(str(m.reader.where.location));
      else if (m.reader.where.usb)
        busy.usb = true;
      else
        busy.serialSlots.insert(m.reader.where.comPort);
    }
    const double now = clock_.seconds();
    for (const BenchReader& found : search_(busy)) {
      const auto known = byIdentity.find(identity(found));
      if (known != byIdentity.end()) {
        known->second->absence.seen(now);
        continue;
      }
      Met& m = met.emplace_back();
      m.reader = found;
      m.absence.seen(now);
      byIdentity[identity(found)] = &m;
      m.thread = engine_.start(started++, m.reader, job, m.end);
    }
    // A reader in service is there; one served and absent a while is gone,
    // and may be served again when it comes back.
    for (auto it = met.begin(); it != met.end();) {
      if (!it->ended) it->absence.seen(now);
      if (it->ended && it->absence.gone(now)) {
        byIdentity.erase(identity(it->reader));
        it = met.erase(it);
      } else {
        ++it;
      }
    }
    clock_.sleepUntil(now + pollSeconds);
  }
  for (Met& m : met)
    if (m.thread && !m.ended) {
      m.thread->join();
      collect(m);
    }
  return ends;
}

}  // namespace mv4700
