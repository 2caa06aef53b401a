// The HID calls as Windows answers them: SetupAPI, the configuration
// manager and hid.dll.
#include <windows.h>
// After windows.h:
#include <cfgmgr32.h>
#include <ntdef.h>
#include <setupapi.h>
// mingw-w64's HID headers declare C functions without saying so.
extern "C" {
#include <hidusage.h>
// After the usages:
#include <hidpi.h>
#include <hidsdi.h>
}

#include <string>
#include <vector>

#include "backends/win32/hid_calls.h"

namespace mv4700::win32 {

namespace {

// Generic desktop keyboard, keypad or mouse.
bool isKeyboardOrMouse(USHORT usagePage, USHORT usage) {
  // On usage page 1 (Generic Desktop) of the HID usage tables, 0x02 is a mouse, 0x06 a keyboard
  // and 0x07 a keypad.
  return usagePage == 0x01 && (usage == 0x02 || usage == 0x06 || usage == 0x07);
}

// Room for the longest id plus its terminator. On failure the result is empty, so the "&MI_"
// search in usbLocation finds nothing and the climb stops there.
std::string instanceId(DEVINST node) {
  char id[MAX_DEVICE_ID_LEN + 1] = {};
  return CM_Get_Device_IDA(node, id, sizeof id, 0) == CR_SUCCESS ? std::string(id) : std::string();
}

std::string registryText(DEVINST node, ULONG property) {
  char text[1024] = {};
  // One byte is kept back so the text stays zero-terminated even when the property fills the
  // buffer.
  ULONG size = sizeof text - 1;
  ULONG type = 0;
  if (CM_Get_DevNode_Registry_PropertyA(node, property, &type, text, &size, 0) != CR_SUCCESS)
    return {};
  return std::string(text);  // a multi-string's first entry
}

// Where the USB device behind a HID interface is plugged in. A composite
// device's interfaces (MI_nn) are skipped up to the device itself, whose
// location path names the controller and every hub port on the way; where
// there is none, its hub's instance and its port on that hub.
std::string usbLocation(DEVINST hidNode) {
  // The climb starts at the HID node's parent, the USB interface or device the HID collection sits
  // on.
  DEVINST node = 0;
  if (CM_Get_Parent(&node, hidNode, 0) != CR_SUCCESS) return {};
  // At most four steps up. An id containing "&MI_" moves to its parent; the climb also stops at
  // the first id without it or when a parent lookup fails.
  for (int depth = 0; depth < 4 && instanceId(node).find("&MI_") != std::string::npos; ++depth) {
    DEVINST parent = 0;
    if (CM_Get_Parent(&parent, node, 0) != CR_SUCCESS) break;
    node = parent;
  }
  const std::string path = registryText(node, CM_DRP_LOCATION_PATHS);
  if (!path.empty()) return path;
  DEVINST hub = 0;
  const std::string port = registryText(node, CM_DRP_LOCATION_INFORMATION);
  // With no hub or no location text, the node's own instance id is the only location; otherwise
  // the result takes the form "hub instance#port".
  if (CM_Get_Parent(&hub, node, 0) != CR_SUCCESS || port.empty()) return instanceId(node);
  return instanceId(hub) + "#" + port;
}

// Vendor, product and usage, asked of the interface opened for neither
// reading nor writing, which Windows allows even for keyboards.
void describe(HidInterfaceInfo& info) {
  // An access mask of 0 opens the interface for queries only.
  const HANDLE device = CreateFileA(info.path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  // On failure the entry keeps vendor 0, product 0 and keyboardOrMouse false, so GetNumHidDevices
  // drops it unless it searches for vendor 0 and product 0.
  if (device == INVALID_HANDLE_VALUE) return;
  HIDD_ATTRIBUTES attributes{};
  attributes.Size = sizeof attributes;
  if (HidD_GetAttributes(device, &attributes)) {
    info.vendor = attributes.VendorID;
    info.product = attributes.ProductID;
  }
  PHIDP_PREPARSED_DATA preparsed = nullptr;
  if (HidD_GetPreparsedData(device, &preparsed)) {
    HIDP_CAPS caps{};
    if (HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS)
      info.keyboardOrMouse = isKeyboardOrMouse(caps.UsagePage, caps.Usage);
    HidD_FreePreparsedData(preparsed);
  }
  CloseHandle(device);
}

// An overlapped operation, waited for `milliseconds` and cancelled after.
HidIo finish(HANDLE device, OVERLAPPED& overlapped, BOOL started, std::size_t size,
             int milliseconds) {
  // A start that returned FALSE with ERROR_IO_PENDING is queued and still running; any other error
  // means it failed at once.
  if (!started && GetLastError() != ERROR_IO_PENDING) {
    const DWORD error = GetLastError();
    return error == ERROR_DEVICE_NOT_CONNECTED || error == ERROR_BAD_COMMAND ||
                   error == ERROR_FILE_NOT_FOUND || error == ERROR_GEN_FAILURE
               ? HidIo::Gone
               : HidIo::Failed;
  }
  bool timedOut = false;
  if (WaitForSingleObject(overlapped.hEvent, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) {
    // Cancelling here, and then waiting below with bWait TRUE, ensures the operation has ended
    // before its OVERLAPPED, event and caller's buffer leave scope.
    CancelIo(device);
    timedOut = true;
  }
  DWORD moved = 0;
  if (!GetOverlappedResult(device, &overlapped, &moved, TRUE)) {
    const DWORD error = GetLastError();
    // ERROR_OPERATION_ABORTED is the cancellation issued above after the wait ran out.
    if (error == ERROR_OPERATION_ABORTED) return HidIo::TimedOut;
    return error == ERROR_DEVICE_NOT_CONNECTED || error == ERROR_BAD_COMMAND ||
                   error == ERROR_FILE_NOT_FOUND || error == ERROR_GEN_FAILURE
               ? HidIo::Gone
               : HidIo::Failed;
  }
  // Only a full report counts. For example, a 9-byte report that moved 9 bytes is Done; fewer
  // bytes are TimedOut if the wait was cut short, Failed otherwise.
  if (moved == size) return HidIo::Done;
  return timedOut ? HidIo::TimedOut : HidIo::Failed;
}

class SystemHidCalls final : public HidCalls {
 public:
  std::vector<HidInterfaceInfo> interfaces() override {
    std::vector<HidInterfaceInfo> found;
    GUID hidGuid{};
    HidD_GetHidGuid(&hidGuid);
    const HDEVINFO set =
        SetupDiGetClassDevsA(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return found;
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    // Indices run from 0 until the enumeration reports no more interfaces.
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, i, &data); ++i) {
      DWORD size = 0;
      // This first call only reports the size the details need.
      SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &size, nullptr);
      // A size below the fixed header means the size query failed, and the interface is skipped.
      if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) continue;
      std::vector<char> storage(size);
      auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage.data());
      // SetupAPI wants cbSize to be the fixed struct size, not the size of the allocation.
      detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
      SP_DEVINFO_DATA node{};
      node.cbSize = sizeof node;
      if (!SetupDiGetDeviceInterfaceDetailA(set, &data, detail, size, nullptr, &node)) continue;
      HidInterfaceInfo info;
      info.path = detail->DevicePath;
      describe(info);
      info.location = usbLocation(node.DevInst);
      found.push_back(std::move(info));
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
  }

  Handle open(const std::string& path, bool& denied) override {
    denied = false;
    const HANDLE device =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
      // Only an access refusal sets denied; every other failure just returns null.
      denied = GetLastError() == ERROR_ACCESS_DENIED;
      return nullptr;
    }
    return device;
  }

  bool reportLengths(Handle device, std::uint16_t& input, std::uint16_t& output) override {
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!HidD_GetPreparsedData(device, &preparsed)) return false;
    HIDP_CAPS caps{};
    const bool known = HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS;
    HidD_FreePreparsedData(preparsed);
    if (!known) return false;
    // Both lengths include the report id byte.
    input = caps.InputReportByteLength;
    output = caps.OutputReportByteLength;
    return true;
  }

  HidIo write(Handle device, const std::uint8_t* report, std::size_t size,
              int milliseconds) override {
    Event event;
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.handle;
    // The byte count pointer is null because an overlapped call's count comes from
    // GetOverlappedResult in finish.
    const BOOL started = WriteFile(device, report, static_cast<DWORD>(size), nullptr, &overlapped);
    return finish(device, overlapped, started, size, milliseconds);
  }

  HidIo read(Handle device, std::uint8_t* report, std::size_t size, int milliseconds) override {
    Event event;
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.handle;
    const BOOL started = ReadFile(device, report, static_cast<DWORD>(size), nullptr, &overlapped);
    return finish(device, overlapped, started, size, milliseconds);
  }

  void flush(Handle device) override { HidD_FlushQueue(device); }

  void close(Handle device) override { CloseHandle(device); }

 private:
  // Each operation its own event: handles are used from different threads.
  struct Event {
    // A manual-reset event, created unsignalled; it stays set once the operation completes, so a
    // later wait still sees it.
    Event() : handle(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() {
      if (handle) CloseHandle(handle);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE handle;
  };
};

}  // namespace

std::unique_ptr<HidCalls> systemHidCalls() {
  return std::make_unique<SystemHidCalls>();
}

}  // namespace mv4700::win32
