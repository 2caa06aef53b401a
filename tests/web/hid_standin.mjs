// A test-only stand-in for navigator.hid, injected into the page before its
// scripts: one 4700-01 whose USB side is the emulator's reader model, run by
// a second instance of the emulator module inside the page. The page's own
// core (mv4700-core, over WebHID) talks to it through the page's WebHID
// transport, as it would to a granted reader. Browsers stall requestDevice
// without a person, so a test cannot reach a real one; this never ships.
// `keyboardOnly`: the reader offers its reports only in a keyboard
// collection, which the browser withholds from pages.
export function hidStandIn(keyboardOnly = false) {
  const ids = { vendorId: 0x10c4, productId: 0x84b7 };
  const hex = (bytes) => [...bytes].map((b) => b.toString(16).padStart(2, "0")).join("");
  const unhex = (text) => Uint8Array.from(text.match(/../g) ?? [], (h) => parseInt(h, 16));
  const hid = new EventTarget();
  let device = null;
  let restarts = -1;
  let model = null;
  const ask = (request) =>
    JSON.parse(model.UTF8ToString(model.ccall("mv_emulator", "number", ["string"], [request])));

  class StandInDevice extends EventTarget {
    constructor() {
      super();
      Object.assign(this, ids, { productName: "4700-01 (stand-in)", opened: false, live: true });
      const report = [{ reportId: 0, items: [{ reportSize: 8, reportCount: 8 }] }];
      this.collections = keyboardOnly
        ? [{ usagePage: 1, usage: 6, inputReports: [], outputReports: [] }]
        : [{ usagePage: 0xff00, usage: 1, inputReports: report, outputReports: report }];
    }
    async open() {
      if (!this.live) throw new DOMException("gone", "NotFoundError");
      this.opened = true;
    }
    async close() {
      this.opened = false;
    }
    async sendReport(reportId, data) {
      if (!this.live || !this.opened) throw new DOMException("gone", "NotAllowedError");
      const bytes = ArrayBuffer.isView(data)
        ? new Uint8Array(data.buffer, data.byteOffset, data.byteLength)
        : new Uint8Array(data);
      deliver(ask(`hid-send ${hex([reportId, ...bytes])}`));
    }
  }

  // What the model says after each call: its replies, and whether it is on
  // the bus (off during a reboot; back as a new device after a restart).
  function deliver(state) {
    for (const text of state.reports) {
      const bytes = unhex(text);
      if (!device?.opened) continue;
      const event = new Event("inputreport");
      Object.assign(event, { device, reportId: bytes[0], data: new DataView(bytes.buffer, 1) });
      device.dispatchEvent(event);
    }
    if (device && (!state.present || state.restarts !== restarts)) {
      device.live = false;
      device.opened = false;
      const event = new Event("disconnect");
      event.device = device;
      device = null;
      hid.dispatchEvent(event);
    }
    if (!device && state.present) {
      device = new StandInDevice();
      restarts = state.restarts;
      const event = new Event("connect");
      event.device = device;
      hid.dispatchEvent(event);
    }
  }

  const ready = (async () => {
    const source = await (await fetch("mv4700-emulated.js")).text();
    const factory = new Function(`${source}\nreturn createMv4700Core;`)();
    model = await factory({
      locateFile: (file) => new URL(file, location.href).href,
      print: () => {},
      printErr: () => {},
    });
    model.ccall("mv_start", "number", ["number"], [1]);
    deliver(ask("hid-take"));
    // The model's timers (its reboot) run when it is asked: ask often.
    setInterval(() => deliver(ask("hid-take")), 2);
  })();

  hid.getDevices = async () => {
    await ready;
    return device ? [device] : [];
  };
  hid.requestDevice = async () => hid.getDevices();
  Object.defineProperty(Navigator.prototype, "hid", { get: () => hid, configurable: true });
  // The tests' handle on the reader.
  window.hidStandIn = { ready, ask: async (request) => (await ready, ask(request)) };
}
