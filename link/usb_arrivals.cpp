#include "link/usb_arrivals.h"

#include <algorithm>

#include "link/usb_link.h"

namespace mv4700 {

std::optional<std::string> UsbArrivals::look() {
  const std::uint32_t count = usb_.readerCount();
  std::vector<std::string> places;
  for (std::uint32_t index = 0; index < count; ++index)
    places.push_back(usb_.library().locationAt(index));
  if (!thereAllAlong_) {
    thereAllAlong_ = places;
    return std::nullopt;
  }
  // Each reader still there takes up one entry; entries left over have gone,
  // so whatever shows at their place from now on is new.
  std::vector<std::string> stillThere;
  std::optional<std::string> arrived;
  for (const std::string& place : places) {
    const auto seen = std::find(thereAllAlong_->begin(), thereAllAlong_->end(), place);
    if (seen != thereAllAlong_->end()) {
      thereAllAlong_->erase(seen);
      stillThere.push_back(place);
    } else if (!arrived) {
      arrived = place;
    }
  }
  thereAllAlong_ = std::move(stillThere);
  return arrived;
}

}  // namespace mv4700
