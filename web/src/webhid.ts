// The core's HID transport over WebHID: counts the granted readers, opens
// them, sends output reports and hands over the input reports as they came.
// It only moves reports; the core decides what they mean and how long to wait.
import type { Bytes, HidTransport } from "./core";
import { Waiter } from "./waiter";

interface OpenDevice {
  device: HIDDevice;
  reports: Uint8Array[];
  gone: boolean;
  arrived: Waiter;
  listener: (event: Event) => void;
}

// The length of report 0 in a report list, report id byte included; 0 when
// the device declares none.
function reportLength(reports: HIDReportInfo[] | undefined): number {
  const report = (reports ?? []).find((r) => (r.reportId ?? 0) === 0);
  if (!report) return 0;
  const bits = (report.items ?? []).reduce((sum, i) => sum + (i.reportSize ?? 0) * (i.reportCount ?? 0), 0);
  return 1 + Math.ceil(bits / 8);
}

// A device the page may talk to: Chromium hides the collections it refuses
// (keyboards), so one with output reports left is usable.
export function usableDevice(device: HIDDevice): boolean {
  return device.collections.some((c) => (c.outputReports ?? []).length > 0);
}

export class WebHidTransport implements HidTransport {
  private devices: HIDDevice[] = [];
  private readonly handles = new Map<number, OpenDevice>();
  private nextHandle = 1;
  // Granted readers whose every usable collection the browser withholds.
  unusable = 0;

  // `only`: this transport reaches that device and no other (a reader of
  // the "All readers" table).
  constructor(
    private readonly hid: HID,
    private readonly only?: HIDDevice,
  ) {
    hid.addEventListener("disconnect", (event) => {
      const gone = (event as HIDConnectionEvent).device;
      for (const open of this.handles.values()) {
        if (open.device === gone) {
          open.gone = true;
          open.arrived.notify();
        }
      }
    });
  }

  async count(vendorId: number, productId: number): Promise<number> {
    const granted = (await this.hid.getDevices()).filter(
      (d) => d.vendorId === vendorId && d.productId === productId && (!this.only || d === this.only),
    );
    this.devices = granted.filter(usableDevice);
    this.unusable = granted.length - this.devices.length;
    return this.devices.length;
  }

  async open(index: number): Promise<number> {
    const device = this.devices[index];
    if (!device) return 0;
    try {
      if (!device.opened) await device.open();
    } catch (error) {
      return (error as DOMException).name === "NotAllowedError" ? -1 : 0;
    }
    const handle = this.nextHandle++;
    const open: OpenDevice = { device, reports: [], gone: false, arrived: new Waiter(), listener: () => {} };
    open.listener = (event: Event) => {
      const e = event as HIDInputReportEvent;
      const report = new Uint8Array(1 + e.data.byteLength);
      report[0] = e.reportId;
      report.set(new Uint8Array(e.data.buffer, e.data.byteOffset, e.data.byteLength), 1);
      open.reports.push(report);
      open.arrived.notify();
    };
    device.addEventListener("inputreport", open.listener);
    this.handles.set(handle, open);
    return handle;
  }

  reportLength(handle: number, input: boolean): number {
    const open = this.handles.get(handle);
    if (!open) return 0;
    for (const c of open.device.collections) {
      const length = reportLength(input ? c.inputReports : c.outputReports);
      if (length > 0) return length;
    }
    return 0;
  }

  async send(handle: number, reportId: number, data: Bytes): Promise<boolean> {
    const open = this.handles.get(handle);
    if (!open || open.gone) return false;
    try {
      await open.device.sendReport(reportId, data);
      return true;
    } catch {
      return false;
    }
  }

  async read(handle: number, reports: number, milliseconds: number): Promise<Uint8Array[] | null> {
    const open = this.handles.get(handle);
    if (!open) return null;
    await open.arrived.until(() => open.reports.length >= reports || open.gone, milliseconds);
    if (open.gone && open.reports.length < reports) return null;
    return open.reports.splice(0, reports);
  }

  async close(handle: number): Promise<void> {
    const open = this.handles.get(handle);
    if (!open) return;
    this.handles.delete(handle);
    open.device.removeEventListener("inputreport", open.listener);
    const stillUsed = [...this.handles.values()].some((o) => o.device === open.device);
    if (!stillUsed && open.device.opened) {
      try {
        await open.device.close();
      } catch {
        // A device that went away is closed already.
      }
    }
  }

  flush(handle: number): void {
    const open = this.handles.get(handle);
    if (open) open.reports.length = 0;
  }

  name(handle: number): string {
    return this.handles.get(handle)?.device.productName ?? "";
  }
}
