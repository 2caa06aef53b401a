#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "backends/posixserial/posix_serial.h"
#include "bench/bench_devices.h"
#include "bench/bench_engine.h"
#include "bench/thread_launcher.h"
#include "bench/worker_thread.h"
#include "seams/clock.h"
#include "sim/sample_image.h"
#include "sim/sim_hid.h"
#include "widgets/qt_bridge.h"

namespace mv4700::testing {

// Each bench reader's own product serial port, reaching its slot alone, and
// an empty USB bus.
inline ReaderBackends productPortBackends(const ListedReader& reader) {
  ReaderBackends b;
  b.clock = std::make_unique<SteadyClock>();
  b.hid = std::make_unique<SimHidLibrary>(*b.clock);
  auto port = std::make_unique<PosixSerialService>();
  port->setOnlyPort(reader.path, reader.comPort);
  b.serial = std::move(port);
  return b;
}

// The product serial ports as the bench's search makes them, on Qt threads as
// the ports live; no HID library (the search is given its own).
inline BenchDevices productSerialBench() {
  BenchDevices devices;
  devices.port = [](const std::string& path, int slot) -> std::unique_ptr<SerialService> {
    auto port = std::make_unique<PosixSerialService>();
    if (!path.empty()) port->setOnlyPort(path, slot);
    return port;
  };
  devices.clock = [] { return std::make_unique<SteadyClock>(); };
  devices.threads = std::make_shared<StdThreadLauncher>();
  return devices;
}

// Whether the port at `path` opens at once: nothing holds it any more. Opened
// on a Qt thread, as the ports live.
inline bool portOpensAgain(const QString& path) {
  bool opened = false;
  WorkerThread(StdThreadLauncher(), [&path, &opened] {
    PosixSerialService port;
    port.setOnlyPort(path.toStdString());
    port.setCommPort(1);
    port.setPortOpen(true);
    opened = port.portOpen();
  }).join();
  return opened;
}

// A sample firmware image of `length` bytes with `version`, as a file in `dir`.
inline QString sampleImageFile(const QTemporaryDir& dir, int length, const QByteArray& version) {
  const QString path = dir.filePath(QStringLiteral("sample.bin"));
  QFile file(path);
  const QByteArray image = qtBytes(makeSampleImage(length, latin1ToUtf8(bytes(version))));
  if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size()) return {};
  return path;
}

}  // namespace mv4700::testing
