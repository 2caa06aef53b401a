#pragma once

#include "app/form1.h"
#include "app/tool.h"
#include "backends/product_bench.h"
#include "backends/qtserial/qt_thread_launcher.h"

namespace mv4700 {

// The tool as an operator runs it: the main window with its commands wired
// to the real USB and serial backends (made on the tool's device thread, and
// closed there when the tool goes), and the bench over the same kind.
struct OperatorTool {
  Form1 window;
  std::shared_ptr<const ThreadLauncher> qtThreads = std::make_shared<QtThreadLauncher>();
  Tool tool{window, productBenchDevices(qtThreads), productBenchDevices(qtThreads)};
};

}  // namespace mv4700
