#include "bench/bench_watch.h"

#include <list>
#include <map>

#include "bench/serve_once.h"
#include "bench/worker_thread.h"
#include "seams/clock.h"

namespace mv4700 {

namespace {

// One reader the watch serves, under the name it answers by.
struct Met {
  BenchReader reader;
  BenchEnd end;
  std::unique_ptr<WorkerThread> thread;  // while it is served, and until its end is taken
  bool ended = false;
};

// Who a reader is: a USB reader is its port chain, which it keeps when it
// comes back on another node after its update; else the name it answers by.
std::string identity(const BenchReader& reader) {
  if (reader.where.usb && !reader.where.location.empty())
    return "USB at " + reader.where.location;
  return reader.name;
}

}  // namespace

std::vector<BenchEnd> BenchWatch::watch(const ReaderJob& job, const std::function<bool()>& stop,
                                        double pollSeconds) {
  std::list<Met> met;  // stable addresses: the threads hold their reader and end
  std::map<std::string, std::list<Met>::iterator> byIdentity;
  std::map<std::string, BenchReader> found;  // the last search's readers
  std::vector<BenchEnd> ends;
  int started = 0;
  const auto collect = [&](Met& m) {
    if (m.ended || !m.thread || !m.thread->finished()) return;
    m.thread->join();
    m.ended = true;
    ends.push_back(m.end);
  };
  WatchSteps steps;
  steps.search = [&] {
    BenchBusy busy;
    for (Met& m : met) {
      collect(m);
      if (m.ended) continue;
      if (m.reader.where.usb && !m.reader.where.location.empty())
        busy.usbChains.insert(m.reader.where.location);
      else if (m.reader.where.usb)
        busy.usb = true;
      else
        busy.serialSlots.insert(m.reader.where.comPort);
    }
    found.clear();
    std::vector<std::string> identities;
    for (const BenchReader& reader : search_(busy)) {
      identities.push_back(identity(reader));
      found.emplace(identities.back(), reader);
    }
    return identities;
  };
  steps.serve = [&](const std::string& id) {
    const auto m = met.insert(met.end(), Met{found.at(id), {}, nullptr, false});
    byIdentity[id] = m;
    m->thread = engine_.start(started++, m->reader, job, m->end);
  };
  steps.ended = [&](const std::string& id) { return byIdentity.at(id)->ended; };
  steps.gone = [&](const std::string& id) {
    met.erase(byIdentity.at(id));
    byIdentity.erase(id);
  };
  steps.stop = stop;
  serveEachOnce(steps, clock_, pollSeconds);
  for (Met& m : met)
    if (m.thread && !m.ended) {
      m.thread->join();
      collect(m);
    }
  return ends;
}

}  // namespace mv4700
