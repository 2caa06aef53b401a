#include "link/path_order.h"

#include <gtest/gtest.h>

namespace mv4700 {
namespace {

TEST(PathOrder, NumbersCompareAsNumbersAndTheRestAsText) {
  struct Case {
    const char* a;
    const char* b;
  };
  // Each a comes strictly before its b.
  const Case cases[] = {
      {"/dev/ttyS2", "/dev/ttyS10"},
      {"/dev/hidraw9", "/dev/hidraw10"},
      {"/dev/ttyACM0", "/dev/ttyS0"},
      {"/dev/ttyS10", "/dev/ttyUSB9"},
      {"/dev/pts/3", "/dev/pts/3a"},
      {"/dev/ttyS1-2", "/dev/ttyS1-10"},
      // Leading zeros do not change a number; the plain text breaks the tie.
      {"/dev/ttyS007", "/dev/ttyS7"},
      {"/dev/ttyS7", "/dev/ttyS08"},
      {"", "/dev/ttyS0"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(numberedPathLess(c.a, c.b)) << c.a << " < " << c.b;
    EXPECT_FALSE(numberedPathLess(c.b, c.a)) << c.b << " < " << c.a;
  }
  EXPECT_FALSE(numberedPathLess("/dev/ttyS3", "/dev/ttyS3"));
}

}  // namespace
}  // namespace mv4700
