/*
 * Implements the HID library through Emscripten bridges to Module.mvTransports.hid. Each method
 * forwards the integer handle, and the asynchronous bridges suspend the caller until the browser's
 * promise settles. Handle 0 stands for no device, and every method taking a handle rejects or
 * ignores it. Reads copy fixed-size reports straight into the caller's buffer in the wasm heap.
 */
#include "backends/webhid/web_hid.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

namespace mv4700 {
namespace {

// clang-format off
EM_ASYNC_JS(int, js_hid_count, (int vid, int pid), {
  return await Module.mvTransports.hid.count(vid, pid);
});
// A handle above 0; 0 when the open failed, -1 when the browser refused it.
EM_ASYNC_JS(int, js_hid_open, (int index), {
  return await Module.mvTransports.hid.open(index);
});
// input arrives as a number: nonzero selects the input report length, and 0 selects the output
// one.
EM_JS(int, js_hid_report_length, (int handle, int input), {
  return Module.mvTransports.hid.reportLength(handle, input !== 0);
});
// The data is copied out of the wasm heap with slice. A truthy answer from the transport becomes
// 1, and anything else becomes 0.
EM_ASYNC_JS(int, js_hid_send, (int handle, int reportId, const std::uint8_t* data, int length), {
  const bytes = HEAPU8.slice(data, data + length);
  return (await Module.mvTransports.hid.send(handle, reportId, bytes)) ? 1 : 0;
});
// Reports of `size` bytes each (report id first) into `into`; their count, or
// -1 when the device went away.
EM_ASYNC_JS(int, js_hid_read, (int handle, std::uint8_t* into, int reports, int size,
                               int milliseconds), {
  const got = await Module.mvTransports.hid.read(handle, reports, milliseconds);
  if (got === null) return -1;
  got.forEach((report, k) => HEAPU8.set(report.subarray(0, size), into + k * size));
  return got.length;
});
EM_ASYNC_JS(void, js_hid_close, (int handle), {
  await Module.mvTransports.hid.close(handle);
});
EM_JS(void, js_hid_flush, (int handle), {
  Module.mvTransports.hid.flush(handle);
});
// The name is copied into memory from _malloc, which the caller releases with free, as devicePath
// does.
EM_JS(char*, js_hid_name, (int handle), {
  const name = Module.mvTransports.hid.name(handle);
  const size = lengthBytesUTF8(name) + 1;
  const text = _malloc(size);
  stringToUTF8(name, text, size);
  return text;
});
// clang-format on

int asInt(HidHandle handle) {
  return static_cast<int>(handle);
}

}  // namespace

std::uint32_t WebHidLibrary::GetNumHidDevices(std::uint16_t vid, std::uint16_t pid) {
  lastOpenDenied_.clear();
  // Counting drops any refusal recorded by an earlier Open, so lastOpenDenied reports only opens
  // made since this count.
  const int n = js_hid_count(vid, pid);
  // A negative answer from the transport is reported as no devices.
  return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

// The vendor, product and buffer-count arguments are unused: the transport picks the device by its
// index alone.
std::uint8_t WebHidLibrary::Open(HidHandle& device, std::uint32_t index, std::uint16_t,
                                 std::uint16_t, std::uint32_t) {
  const int handle = js_hid_open(static_cast<int>(index));
  if (handle <= 0) {
    device = 0;
    // Only a browser refusal (-1) is recorded. It is named one-based, so index 0 reads as "device
    // 1".
    if (handle < 0) lastOpenDenied_ = "device " + std::to_string(index + 1);
    return hid_status::kFailed;
  }
  device = static_cast<HidHandle>(handle);
  return hid_status::kOk;
}

std::uint16_t WebHidLibrary::GetInputReportBufferLength(HidHandle device) {
  return static_cast<std::uint16_t>(js_hid_report_length(asInt(device), 1));
}

std::uint16_t WebHidLibrary::GetOutputReportBufferLength(HidHandle device) {
  return static_cast<std::uint16_t>(js_hid_report_length(asInt(device), 0));
}

std::uint8_t WebHidLibrary::SetOutputReport_Interrupt(HidHandle device, const std::uint8_t* buffer,
                                                      std::uint32_t bufferSize) {
  // bufferSize must be at least 1 so that buffer[0] exists. A report holding only its id sends
  // zero data bytes.
  if (device == 0 || bufferSize < 1) return hid_status::kFailed;
  // Byte 0 is the report id; WebHID takes it apart from the data.
  return js_hid_send(asInt(device), buffer[0], buffer + 1, static_cast<int>(bufferSize - 1)) != 0
             ? hid_status::kOk
             : hid_status::kFailed;
}

std::uint8_t WebHidLibrary::GetInputReport_Interrupt(HidHandle device, std::uint8_t* buffer,
                                                     std::uint32_t bufferSize,
                                                     std::uint32_t numReports,
                                                     std::uint32_t& bytesReturned) {
  bytesReturned = 0;
  if (device == 0) return hid_status::kFailed;
  // Only whole reports that fit the buffer are asked for. If bufferSize holds two and a half
  // reports and numReports is 5, fit is 2.
  const std::uint32_t fit = std::min<std::uint32_t>(numReports, bufferSize / kReportLength);
  const int got = js_hid_read(asInt(device), buffer, static_cast<int>(fit), kReportLength,
                              static_cast<int>(kReadTimeoutSeconds * 1000));
  // A vanished device (-1 from the bridge) gives kReadError with bytesReturned left at 0.
  if (got < 0) return hid_status::kReadError;
  bytesReturned = static_cast<std::uint32_t>(got) * kReportLength;
  // Fewer reports than asked, after the time-out, is a short read. bytesReturned still counts the
  // reports that came.
  return static_cast<std::uint32_t>(got) == fit ? hid_status::kOk : hid_status::kShortRead;
}

std::uint8_t WebHidLibrary::Close(HidHandle device) {
  // Handle 0 fails. Any other handle reports kOk whatever the transport did.
  if (device == 0) return hid_status::kFailed;
  js_hid_close(asInt(device));
  return hid_status::kOk;
}

void WebHidLibrary::FlushBuffers(HidHandle device) {
  if (device != 0) js_hid_flush(asInt(device));
}

std::string WebHidLibrary::devicePath(HidHandle device) const {
  if (device == 0) return {};
  char* name = js_hid_name(asInt(device));
  std::string text(name);
  std::free(name);
  return text;
}

}  // namespace mv4700
