/*
 * Frames commands byte by byte against a list of shapes held in partial_, copying each whole
 * command to command_.
 */
#include "sim/command_framer.h"

#include <algorithm>

namespace mv4700 {

namespace {
constexpr std::uint8_t kEsc = 0x1B;
}

// The first shape in list order wins whose fixed bytes agree with partial_ over the shorter of the
// two, and whose length partial_ does not yet exceed.
const CommandFramer::Shape* CommandFramer::fitting() const {
  for (const Shape& shape : shapes_) {
    const std::size_t n = std::min(partial_.size(), shape.fixed.size());
    if (partial_.size() <= static_cast<std::size_t>(shape.length) &&
        std::equal(partial_.begin(), partial_.begin() + n, shape.fixed.begin()))
      return &shape;
  }
  return nullptr;
}

bool CommandFramer::push(std::uint8_t byte) {
  partial_.push_back(byte);
  const Shape* shape = fitting();
  if (!shape) {
    partial_.clear();
    // A refused ESC opens a new command rather than being lost, so a command right after garbage
    // is still framed.
    if (byte != kEsc) return false;
    partial_.push_back(byte);
    shape = fitting();
    if (!shape) {
      partial_.clear();
      return false;
    }
  }
  if (partial_.size() < static_cast<std::size_t>(shape->length)) return false;
  command_ = partial_;
  partial_.clear();
  return true;
}

}  // namespace mv4700
