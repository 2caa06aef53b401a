#pragma once

#include "app/form1.h"
#include "app/qt_line_watch.h"
#include "app/tool.h"
#include "backends/product_bench.h"
#include "bench/thread_launcher.h"

namespace mv4700 {

// The tool as an operator runs it: the main window with its commands wired
// to the real USB and serial backends (made on the tool's device thread, and
// closed there when the tool goes; its serial port watched by that thread's
// event loop for test mode), and the bench over the same kind.
struct OperatorTool {
  Form1 window;
  std::shared_ptr<const ThreadLauncher> threads = std::make_shared<StdThreadLauncher>();
  Tool tool{window, productBenchDevices(threads, [] { return std::make_unique<QtLineWatch>(); }),
            productBenchDevices(threads)};
};

}  // namespace mv4700
