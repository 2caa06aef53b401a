#pragma once

#include "app/form1.h"
#include "app/tool.h"
#include "backends/product_bench.h"

namespace mv4700 {

// The tool as an operator runs it: the main window with its commands wired
// to the real USB and serial backends (made on the tool's device thread, and
// closed there when the tool goes), and the bench over the same kind.
struct OperatorTool {
  Form1 window;
  Tool tool{window, productBenchDevices(), productBenchDevices()};
};

}  // namespace mv4700
