/*
 * Tests how a COM slot number becomes a device path and which pseudo-terminals stay outside the
 * slots. comSlotPath takes the path from a comma-separated list when one is given and otherwise
 * from the system ports in sorted order. unsearchedPseudoTerminals lists a directory's terminals
 * that are neither the caller's own nor named by MV4700_COM_PORTS, so that test sets and unsets
 * the variable around each call.
 */
#include "backends/posixserial/com_slots.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "backends/posixserial/pseudo_terminals.h"
#include "tests/backends/temporary_dir.h"

namespace mv4700 {
namespace {

using Paths = std::vector<std::string>;

TEST(ComSlots, ListedPathsOrSortedSystemPorts) {
  const Paths system{"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0"};
  struct Case {
    int slot;
    std::optional<std::string> listed;
    std::string path;
  };
  // Slots run from 1 to 16; slot 0 and slot 17 give no path. Without a list, the ports sort as
  // ttyACM0, ttyS0, ttyUSB0, so slot 3 is ttyUSB0 and slot 4 has none. An empty list still
  // replaces the system ports, so even slot 1 is empty then.
  const Case cases[] = {
      {1, std::nullopt, "/dev/ttyACM0"},
      {3, std::nullopt, "/dev/ttyUSB0"},
      {4, std::nullopt, ""},
      {1, "/dev/pts/7,/dev/pts/9", "/dev/pts/7"},
      {2, "/dev/pts/7,/dev/pts/9", "/dev/pts/9"},
      {3, "/dev/pts/7,/dev/pts/9", ""},
      // Empty entries leave slots unused, and the list replaces the system ports.
      {1, ",,/dev/pts/3", ""},
      {3, ",,/dev/pts/3", "/dev/pts/3"},
      {1, "", ""},
      {16, ",,,,,,,,,,,,,,,/dev/pts/4", "/dev/pts/4"},
      {0, "/dev/pts/1", ""},
      {17, ",,,,,,,,,,,,,,,,/dev/pts/4", ""},
      // Blanks around an entry are not part of the path.
      {2, "/dev/pts/1, /dev/pts/2 ", "/dev/pts/2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(comSlotPath(c.slot, c.listed, system), c.path)
        << "slot " << c.slot << " list " << c.listed.value_or("<unset>");
}

TEST(ComSlots, SystemPortsSortByTheirNumbers) {
  const Paths system{"/dev/ttyUSB10", "/dev/ttyS10", "/dev/ttyS2",
                     "/dev/ttyUSB9",  "/dev/ttyS1",  "/dev/ttyACM0"};
  // Ports are grouped by prefix and then ordered by number, so ttyS2 comes before ttyS10 and
  // ttyUSB9 before ttyUSB10, the reverse of plain string order.
  const Paths expected{"/dev/ttyACM0", "/dev/ttyS1",   "/dev/ttyS2",
                       "/dev/ttyS10",  "/dev/ttyUSB9", "/dev/ttyUSB10"};
  for (std::size_t slot = 1; slot <= expected.size(); ++slot)
    EXPECT_EQ(comSlotPath(static_cast<int>(slot), std::nullopt, system), expected[slot - 1])
        << slot;
}

// The pseudo-terminals the search leaves out: not the caller's own, not one a
// slot names, in number order; "ptmx" is no terminal.
TEST(PseudoTerminals, ThoseNoSlotReachesAndNotTheCallersOwn) {
  testing::TemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"0", "2", "10", "ptmx"}) {
    std::ofstream file(dir.filePath(name));
    ASSERT_TRUE(file.good());
  }
  const std::string own = dir.filePath("0");
  ::unsetenv("MV4700_COM_PORTS");
  // "0" is left out as the caller's own and "ptmx" as no terminal; "2" precedes "10" by number.
  EXPECT_EQ(unsearchedPseudoTerminals({own}, dir.path()),
            Paths({dir.filePath("2"), dir.filePath("10")}));
  ::setenv("MV4700_COM_PORTS", (",," + dir.filePath("2")).c_str(), 1);
  // Putting "2" in slot 3 of the list leaves only "10".
  EXPECT_EQ(unsearchedPseudoTerminals({own}, dir.path()), Paths({dir.filePath("10")}));
  ::unsetenv("MV4700_COM_PORTS");
  // A directory that does not exist yields an empty list.
  EXPECT_TRUE(unsearchedPseudoTerminals({}, dir.filePath("none")).empty());
}

}  // namespace
}  // namespace mv4700
