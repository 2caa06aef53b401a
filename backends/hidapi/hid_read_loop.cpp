/*
 * Collects input reports, one wait at a time, into consecutive fixed-size slots of the caller's
 * buffer. It keeps trying until enough reports have arrived, the deadline has passed or the device
 * is gone.
 */
#include "backends/hidapi/hid_read_loop.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

#include "link/hid_library.h"

namespace mv4700 {

namespace {

// How long a failing call waits before it is tried again, so it never spins.
constexpr auto kRetryPause = std::chrono::milliseconds(10);

}  // namespace

ReadResult readReportsUntil(const ReadOnce& readOnce, const std::function<bool()>& deviceThere,
                            std::uint8_t* buffer, std::uint32_t wanted,
                            std::chrono::steady_clock::time_point deadline) {
  using Steady = std::chrono::steady_clock;
  ReadResult result;
  while (result.received < wanted) {
    // Rounded up, so a remainder under a millisecond still gives one last 1 ms wait rather than a
    // zero-timeout poll.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
    if (left.count() <= 0) break;
    std::array<std::uint8_t, 64> data{};
    // Cleared so that an errno left over from earlier code is not taken for EINTR.
    errno = 0;
    const int n = readOnce(data.data(), data.size(), static_cast<int>(left.count()));
    if (n > 0) {
      std::uint8_t* report = buffer + kReportLength * result.received;
      report[0] = 0;
      // The slot is zeroed first, so a short report leaves zeros after its data. Bytes that do not
      // fit in the slot after the id byte are dropped.
      std::fill_n(report + 1, kReportLength - 1, 0);
      std::copy_n(data.begin(), std::min(n, kReportLength - 1), report + 1);
      ++result.received;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (!deviceThere()) {
      result.deviceLost = true;
      break;
    }
    std::this_thread::sleep_for(std::min<Steady::duration>(kRetryPause, left));
  }
  return result;
}

}  // namespace mv4700
