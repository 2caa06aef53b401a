/*
 * Simulates a HID library over a bus of simulated readers that can be shared with other library
 * instances. Tests add devices, and the HID-style calls count, open, write and read them under the
 * bus mutex. Each device remembers its reader's restart count. follow() notices a restart, drops
 * queued replies and can give the device a new node, and a handle opened before that restart stops
 * being live. A written report goes to the reader at once, and its replies are queued with the
 * moment they become readable, which reads wait for on the clock.
 */
#include "sim/sim_hid.h"

#include <algorithm>

namespace mv4700 {

namespace {

using hid_status::kFailed;
using hid_status::kOk;
using hid_status::kReadError;
using hid_status::kShortRead;

// Node numbers come from the bus counter, so paths stay distinct for every library on the bus.
std::string nodePath(int node) {
  return "/dev/hidraw-sim" + std::to_string(node);
}

}  // namespace

SimHidLibrary::SimHidLibrary(Clock& clock) : SimHidLibrary(std::make_shared<Bus>(clock)) {}

SimHidLibrary::SimHidLibrary(std::shared_ptr<Bus> bus)
    : bus_(std::move(bus)), clock_(bus_->clock), devices_(bus_->devices) {}

SimHidLibrary::~SimHidLibrary() = default;

// The new library sees the same devices, clock and mutex through the shared bus.
std::unique_ptr<SimHidLibrary> SimHidLibrary::sharing() const {
  return std::unique_ptr<SimHidLibrary>(new SimHidLibrary(bus_));
}

ReaderModel& SimHidLibrary::addReader(const DeviceSetup& setup) {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  Device d;
  d.setup = setup;
  d.reader = std::make_unique<ReaderModel>(ReaderModel::Kind::New, clock_);
  // The default location numbers devices in the order they were added: with two already present,
  // the new one gets "1-3".
  if (d.setup.location.empty()) d.setup.location = "1-" + std::to_string(devices_.size() + 1);
  d.node = bus_->nextNode++;
  // Records the starting count, so follow() does not take the reader's initial state for a
  // restart.
  d.seenRestarts = d.reader->restarts();
  devices_.push_back(std::move(d));
  return *devices_.back().reader;
}

void SimHidLibrary::follow(Device& d) {
  const int restarts = d.reader->restarts();
  // Acts only when the count moved. Replies queued before a restart are dropped.
  if (restarts == d.seenRestarts) return;
  d.seenRestarts = restarts;
  d.queued.clear();
  if (d.setup.newNodeOnRestart) d.node = bus_->nextNode++;
}

std::string SimHidLibrary::path(std::size_t index) {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  Device& d = devices_.at(index);
  d.reader->usbPresent();  // lets a reboot that is due happen
  follow(d);
  return nodePath(d.node);
}

std::vector<std::size_t> SimHidLibrary::present(std::uint16_t vid, std::uint16_t pid) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    Device& d = devices_[i];
    // Skips devices with another id or not present now. Each kept device is taught to the filter
    // before the filter judges it.
    if (d.setup.vendorId != vid || d.setup.productId != pid || !d.reader->usbPresent()) continue;
    follow(d);
    filter_.learn(nodePath(d.node), d.setup.location);
    found.push_back(i);
  }
  // Enumerated in node order: a device that came back as a new node comes last.
  std::sort(found.begin(), found.end(),
            [this](std::size_t a, std::size_t b) { return devices_[a].node < devices_[b].node; });
  // Filtering runs after sorting, so the result keeps node order.
  std::erase_if(found, [this](std::size_t i) {
    return !filter_.admits(nodePath(devices_[i].node), devices_[i].setup.location);
  });
  return found;
}

SimHidLibrary::OpenHandle* SimHidLibrary::find(HidHandle handle) {
  const auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

SimHidLibrary::OpenHandle* SimHidLibrary::live(HidHandle handle) {
  OpenHandle* open = find(handle);
  if (!open) return nullptr;
  Device& d = devices_[open->device];
  const bool present = d.reader->usbPresent();
  follow(d);
  // Live only while present and not restarted since Open. follow() runs in either case, so a
  // restart is recorded.
  return present && d.reader->restarts() == open->restarts ? open : nullptr;
}

Bytes SimHidLibrary::storedImage(std::size_t index) const {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  return devices_.at(index).reader->storedImage();
}

std::string SimHidLibrary::touch(std::size_t index) {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  ReaderModel& r = reader(index);
  // Empty unless the reader is present and in Program mode.
  return r.usbPresent() && r.mode() == ReaderModel::Mode::Program ? latin1ToUtf8(r.touchText())
                                                                  : std::string();
}

std::string SimHidLibrary::remove(std::size_t index) {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  ReaderModel& r = reader(index);
  return r.usbPresent() && r.mode() == ReaderModel::Mode::Program ? latin1ToUtf8(r.removeText())
                                                                  : std::string();
}

std::uint32_t SimHidLibrary::GetNumHidDevices(std::uint16_t vid, std::uint16_t pid) {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  // Each count makes a new listing for Open and locationAt, and it clears the last denied path.
  lastOpenDenied_.clear();
  listed_ = present(vid, pid);
  return static_cast<std::uint32_t>(listed_.size());
}

std::string SimHidLibrary::locationAt(std::uint32_t index) const {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  return index < listed_.size() ? devices_[listed_[index]].setup.location : std::string();
}

std::uint8_t SimHidLibrary::Open(HidHandle& device, std::uint32_t index, std::uint16_t vid,
                                 std::uint16_t pid, std::uint32_t) {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  device = 0;
  // Like the library, the index names a device of the last count, not of a new one.
  if (index >= listed_.size()) return kFailed;
  const std::size_t at = listed_[index];
  Device& d = devices_[at];
  // Checked again, since the device may have changed or gone since the count.
  if (d.setup.vendorId != vid || d.setup.productId != pid || !d.reader->usbPresent())
    return kFailed;
  follow(d);
  // A denied open records its node path before it fails.
  if (d.setup.openDenied) lastOpenDenied_ = nodePath(d.node);
  if (d.setup.openFails || d.setup.openDenied) return kFailed;
  // Unless the setup keeps them, leftover replies are discarded, so the new handle starts with an
  // empty queue.
  if (!d.setup.keepQueuedReports) d.queued.clear();
  device = nextHandle_++;
  // The handle keeps the restart count, so live() rejects it after the next restart.
  handles_[device] = {at, d.reader->restarts()};
  return kOk;
}

HidHandle SimHidLibrary::GetHandle(HidHandle device) {
  // Returns a known handle even if it is no longer live, and 0 otherwise.
  return find(device) ? device : 0;
}

std::string SimHidLibrary::devicePath(HidHandle device) const {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  const auto it = handles_.find(device);
  return it == handles_.end() ? std::string() : nodePath(devices_[it->second.device].node);
}

std::string SimHidLibrary::deviceLocation(HidHandle device) const {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  const auto it = handles_.find(device);
  return it == handles_.end() ? std::string() : devices_[it->second.device].setup.location;
}

std::uint16_t SimHidLibrary::GetInputReportBufferLength(HidHandle device) {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  const OpenHandle* open = live(device);
  return open ? devices_[open->device].setup.inputReportLength : 0;
}

std::uint16_t SimHidLibrary::GetOutputReportBufferLength(HidHandle device) {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  const OpenHandle* open = live(device);
  return open ? devices_[open->device].setup.outputReportLength : 0;
}

std::uint8_t SimHidLibrary::SetOutputReport_Interrupt(HidHandle device, const std::uint8_t* buffer,
                                                      std::uint32_t bufferSize) {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  OpenHandle* open = live(device);
  if (!open) return kFailed;
  Device& d = devices_[open->device];
  // The size must equal the configured output length and cover one report. Only the first
  // kReportLength bytes are used.
  if (!buffer || bufferSize != d.setup.outputReportLength || bufferSize < kReportLength)
    return kFailed;
  // With a value of 3, the third write on this handle fails, but the counter still advances. A
  // value of 0 never matches.
  if (++open->reportsSent == d.setup.refuseOutputReport) return kFailed;
  HidReport report;
  std::copy_n(buffer, kReportLength, report.begin());
  d.sent.push_back(report);
  // The report crosses in the next free slot; each reply follows one slot
  // after it, and after the reply before it.
  const double interval = d.setup.interruptInterval;
  // Example: interval 0.001, now 1.0 and outFreeAt 0 give crossesAt 1.0, so the next write crosses
  // no earlier than 1.001. With latency 0.002 and inFreeAt 0 the first reply is readable at 1.003,
  // and a second reply at max(1.003, 1.004) = 1.004.
  const double crossesAt = std::max(clock_.seconds(), d.outFreeAt);
  d.outFreeAt = crossesAt + interval;
  d.reader->receiveReport(report);
  while (const std::optional<HidReport> reply = d.reader->takeReport()) {
    const double readableAt =
        std::max(crossesAt + interval + d.setup.replyLatency, d.inFreeAt + interval);
    d.inFreeAt = readableAt;
    d.queued.push_back({*reply, readableAt});
  }
  return kOk;
}

std::uint8_t SimHidLibrary::GetInputReport_Interrupt(HidHandle device, std::uint8_t* buffer,
                                                     std::uint32_t bufferSize,
                                                     std::uint32_t numReports,
                                                     std::uint32_t& bytesReturned) {
  std::unique_lock<std::mutex> lock(bus_->mutex);
  bytesReturned = 0;
  // A known handle that is no longer live gives a read error, while an unknown handle gives a
  // plain failure.
  if (!live(device)) return find(device) ? kReadError : kFailed;
  if (!buffer || bufferSize < numReports * kReportLength) return kFailed;
  // Like the driver, the read sleeps until its reports are there, up to its
  // time-out in all; the reader only answers what it was sent, so nothing
  // else can arrive meanwhile.
  const double deadline = clock_.seconds() + kReadTimeoutSeconds;
  for (std::uint32_t i = 0; i < numReports; ++i) {
    for (;;) {
      OpenHandle* open = live(device);
      if (!open) return kReadError;  // unplugged or restarted while being read
      Device& d = devices_[open->device];
      const double now = clock_.seconds();
      if (!d.queued.empty() && d.queued.front().readableAt <= now) {
        std::copy(d.queued.front().report.begin(), d.queued.front().report.end(),
                  buffer + bytesReturned);
        d.queued.pop_front();
        // The first byte of each returned report is overwritten with the configured input report
        // id.
        buffer[bytesReturned] = d.setup.inputReportId;
        bytesReturned += kReportLength;
        break;
      }
      // Reports already copied stay in the buffer and are counted in bytesReturned.
      if (now >= deadline) return kShortRead;
      double until = deadline;
      if (!d.queued.empty()) until = std::min(until, d.queued.front().readableAt);
      // Also wakes at the reader's next timer. A timer already past wakes at once instead of at a
      // moment before now.
      if (const auto timer = d.reader->nextTimerAt())
        until = std::min(until, std::max(*timer, now));
      // The mutex is released while sleeping so other calls on the bus can run. The next pass
      // checks liveness again.
      lock.unlock();
      clock_.sleepUntil(until);
      lock.lock();
    }
  }
  return kOk;
}

void SimHidLibrary::FlushBuffers(HidHandle device) {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  OpenHandle* open = live(device);
  if (!open) return;
  Device& d = devices_[open->device];
  const double now = clock_.seconds();
  // Only replies that are already readable are discarded, and later ones stay queued.
  std::erase_if(d.queued, [now](const Pending& p) { return p.readableAt <= now; });
}

std::uint8_t SimHidLibrary::Close(HidHandle device) {
  const std::lock_guard<std::mutex> lock(bus_->mutex);
  const auto it = handles_.find(device);
  if (it == handles_.end()) return kFailed;
  ReaderModel& reader = *devices_[it->second.device].reader;
  // Liveness is not checked here: a stale handle still closes and still tells its reader it was
  // released.
  handles_.erase(it);
  reader.usbReleased();
  return kOk;
}

}  // namespace mv4700
