/*
 * Adapts the reader's HID interface to Windows through HidCalls. GetNumHidDevices replaces listed_
 * with the matching, admitted interfaces in a sorted order, and Open copies an entry of that list
 * by index. Open then stores the OS handle, the report lengths and the identity under an
 * increasing number that the other calls look up in open_. mutex_ guards listed_, open_, denied_,
 * filter_ and nextHandle_. The slow system calls run outside the lock, on copies or on handles
 * taken out under it. The order is a count, then Open, then reads and writes, then Close.
 */
#include "backends/win32/win_hid.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "link/path_order.h"

namespace mv4700 {

namespace {

using hid_status::kFailed;
using hid_status::kOk;
using hid_status::kReadError;
using hid_status::kShortRead;
using Clock = std::chrono::steady_clock;
// One deadline for a whole GetInputReport_Interrupt call, not for each report.
constexpr auto kReadTimeout = std::chrono::seconds(1);
constexpr int kWriteTimeoutMs = 1000;

}  // namespace

std::string winHidVersion() {
  return "(Windows' own)";
}

WinHidLibrary::WinHidLibrary(std::unique_ptr<win32::HidCalls> calls) : calls_(std::move(calls)) {}

WinHidLibrary::~WinHidLibrary() {
  // Closes each handle still in open_; handles already closed were erased by Close.
  for (auto& [handle, device] : open_) calls_->close(device.handle);
}

void WinHidLibrary::setOnlyPath(const std::string& path) {
  const std::lock_guard lock(mutex_);
  filter_.onlyPath(path);
}

std::uint32_t WinHidLibrary::GetNumHidDevices(std::uint16_t vid, std::uint16_t pid) {
  // Enumeration runs outside the lock because it opens every interface.
  std::vector<win32::HidInterfaceInfo> found = calls_->interfaces();
  // Other HID devices (keyboards, mice, wine's own) are never the reader.
  std::erase_if(
      found, [&](const win32::HidInterfaceInfo& i) { return i.vendor != vid || i.product != pid; });
  const std::lock_guard lock(mutex_);
  // Every matching interface goes to learn before any admits check, so the filter has seen the
  // whole list when it decides.
  for (const win32::HidInterfaceInfo& i : found) filter_.learn(i.path, i.location);
  std::erase_if(found, [this](const win32::HidInterfaceInfo& i) {
    return !filter_.admits(i.path, i.location);
  });
  // Sorting keeps an index naming the same interface across counts when the set of devices has not
  // changed.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return numberedPathLess(a.path, b.path); });
  // Clearing denied_ makes lastOpenDenied report only refusals since this count.
  denied_.clear();
  listed_ = std::move(found);
  return static_cast<std::uint32_t>(listed_.size());
}

std::string WinHidLibrary::locationAt(std::uint32_t index) const {
  const std::lock_guard lock(mutex_);
  return index < listed_.size() ? listed_[index].location : std::string();
}

std::uint8_t WinHidLibrary::Open(HidHandle& device, std::uint32_t index, std::uint16_t /*vid*/,
                                 std::uint16_t /*pid*/, std::uint32_t /*numInputBuffers*/) {
  device = 0;
  win32::HidInterfaceInfo identity;
  {
    // The index names a device of the last count, not of a fresh list.
    const std::lock_guard lock(mutex_);
    if (index >= listed_.size()) return kFailed;
    identity = listed_[index];
  }
  // The reader's keyboard collection belongs to the system: Windows refuses
  // it, and the search takes the next one.
  if (identity.keyboardOrMouse) return kFailed;
  bool denied = false;
  const win32::HidCalls::Handle handle = calls_->open(identity.path, denied);
  if (handle == nullptr) {
    if (denied) {
      const std::lock_guard lock(mutex_);
      denied_ = identity.path;
    }
    return kFailed;
  }
  OpenDevice open{handle, 0, 0, identity};
  // The result is ignored: when the lengths are unknown they stay 0, and the two buffer-length
  // getters return 0.
  calls_->reportLengths(handle, open.inputLength, open.outputLength);
  const std::lock_guard lock(mutex_);
  // Numbering starts at 1, so the 0 set at the top of Open never names an open device.
  device = nextHandle_++;
  open_[device] = open;
  return kOk;
}

std::string WinHidLibrary::lastOpenDenied() const {
  const std::lock_guard lock(mutex_);
  return denied_;
}

std::string WinHidLibrary::devicePath(HidHandle device) const {
  const std::lock_guard lock(mutex_);
  const auto it = open_.find(device);
  return it == open_.end() ? std::string() : it->second.identity.path;
}

std::string WinHidLibrary::deviceLocation(HidHandle device) const {
  const std::lock_guard lock(mutex_);
  const auto it = open_.find(device);
  return it == open_.end() ? std::string() : it->second.identity.location;
}

WinHidLibrary::OpenDevice* WinHidLibrary::find(HidHandle device) {
  const std::lock_guard lock(mutex_);
  const auto it = open_.find(device);
  // The pointer outlives the lock because std::map elements keep their address across other
  // inserts and erases; it stays valid until Close erases this handle.
  return it == open_.end() ? nullptr : &it->second;
}

std::uint16_t WinHidLibrary::GetInputReportBufferLength(HidHandle device) {
  const OpenDevice* open = find(device);
  return open == nullptr ? 0 : open->inputLength;
}

std::uint16_t WinHidLibrary::GetOutputReportBufferLength(HidHandle device) {
  const OpenDevice* open = find(device);
  return open == nullptr ? 0 : open->outputLength;
}

std::uint8_t WinHidLibrary::SetOutputReport_Interrupt(HidHandle device, const std::uint8_t* buffer,
                                                      std::uint32_t bufferSize) {
  OpenDevice* open = find(device);
  if (open == nullptr || buffer == nullptr || bufferSize == 0) return kFailed;
  // Windows wants the whole report, id 0 first; a shorter buffer is padded.
  std::array<std::uint8_t, kReportLength> report{};
  // Byte 0 of report stays 0, the report id. If kReportLength is 9, a 5-byte buffer copies its
  // bytes 1 to 4 and leaves 5 to 8 zero; bytes past 9 are ignored.
  std::copy_n(buffer + 1, std::min<std::uint32_t>(bufferSize, kReportLength) - 1,
              report.begin() + 1);
  return calls_->write(open->handle, report.data(), report.size(), kWriteTimeoutMs) ==
                 win32::HidIo::Done
             ? kOk
             : kFailed;
}

std::uint8_t WinHidLibrary::GetInputReport_Interrupt(HidHandle device, std::uint8_t* buffer,
                                                     std::uint32_t bufferSize,
                                                     std::uint32_t numReports,
                                                     std::uint32_t& bytesReturned) {
  bytesReturned = 0;
  OpenDevice* open = find(device);
  if (open == nullptr || buffer == nullptr) return kFailed;
  // If kReportLength is 9, asking for 3 reports with an 18-byte buffer reads at most 2.
  const std::uint32_t wanted = std::min(numReports, bufferSize / kReportLength);
  // One second in all for the reports asked for; each read sleeps in the
  // driver until its report comes or the rest of that second is over.
  const Clock::time_point deadline = Clock::now() + kReadTimeout;
  std::uint32_t received = 0;
  while (received < wanted) {
    // The time left is recomputed before each read, so later reads get only what remains of the
    // second.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    const win32::HidIo result = calls_->read(open->handle, buffer + kReportLength * received,
                                             kReportLength, static_cast<int>(left));
    if (result == win32::HidIo::Done) {
      ++received;
      continue;
    }
    // A failure still reports the complete reports read before it.
    bytesReturned = kReportLength * received;
    if (result == win32::HidIo::TimedOut) break;
    return kReadError;  // unplugged, or the device refuses to be read
  }
  bytesReturned = kReportLength * received;
  // The comparison is with numReports, so a buffer too small for all the reports asked for gives
  // kShortRead even when every read succeeded.
  return received < numReports ? kShortRead : kOk;
}

void WinHidLibrary::FlushBuffers(HidHandle device) {
  OpenDevice* open = find(device);
  if (open != nullptr) calls_->flush(open->handle);
}

std::uint8_t WinHidLibrary::Close(HidHandle device) {
  win32::HidCalls::Handle handle = nullptr;
  {
    const std::lock_guard lock(mutex_);
    const auto it = open_.find(device);
    if (it == open_.end()) return kFailed;
    handle = it->second.handle;
    // The entry is erased under the lock and the OS handle is closed after, so a concurrent find
    // no longer returns it.
    open_.erase(it);
  }
  calls_->close(handle);
  return kOk;
}

}  // namespace mv4700
