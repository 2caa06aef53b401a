#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "firmware/transfer_watch.h"

namespace mv4700::bench {

// When each byte frame of a flash was answered. The median time from one
// answer to the next is what a frame costs with the preemptions of a loaded
// machine left out; the total time keeps them. Room for every frame is taken
// before the flash, so marking one allocates nothing.
class FrameTimes final : public TransferWatch {
 public:
  explicit FrameTimes(int frames) { ends_.reserve(static_cast<std::size_t>(frames)); }

  void mark() {
    if (ends_.size() < ends_.capacity()) ends_.push_back(std::chrono::steady_clock::now());
  }
  // The product's transfer calls this after every answered data frame.
  void progress(std::int64_t, std::int64_t) override { mark(); }
  bool stopRequested() override { return false; }

  // Seconds; 0 with fewer than two frames.
  double medianFrameSeconds() const {
    if (ends_.size() < 2) return 0;
    std::vector<double> gaps;
    gaps.reserve(ends_.size() - 1);
    for (std::size_t i = 1; i < ends_.size(); ++i)
      gaps.push_back(std::chrono::duration<double>(ends_[i] - ends_[i - 1]).count());
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return gaps[gaps.size() / 2];
  }

 private:
  std::vector<std::chrono::steady_clock::time_point> ends_;
};

}  // namespace mv4700::bench
