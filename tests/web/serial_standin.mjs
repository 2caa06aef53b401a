// A test-only stand-in for navigator.serial, injected into the page before
// its scripts: one granted port whose every open is a WebSocket to the
// bridge (serial_bridge.mjs), which opens mv4700-sim's pseudo-terminal at
// the asked speed. Browsers stall requestPort without a person, so a test
// cannot reach a real port; this never ships.
export function serialStandIn(bridgeUrl) {
  class StandInPort extends EventTarget {
    constructor() {
      super();
      this.readable = null;
      this.writable = null;
      this.socket = null;
    }
    getInfo() {
      return {};
    }
    async open(options) {
      if (this.socket) throw new DOMException("The port is already open.", "InvalidStateError");
      const socket = new WebSocket(bridgeUrl);
      socket.binaryType = "arraybuffer";
      this.socket = socket;
      await new Promise((resolve, reject) => {
        socket.onopen = () => socket.send(JSON.stringify({ op: "open", baud: options.baudRate }));
        const refuse = () => {
          this.socket = null;
          reject(new DOMException("Failed to open serial port.", "NetworkError"));
        };
        socket.onerror = refuse;
        socket.onclose = refuse;
        socket.onmessage = (m) => typeof m.data === "string" && JSON.parse(m.data).op === "opened" && resolve();
      });
      let source;
      // As WebSerial: a cancelled reader leaves a fresh readable behind.
      const makeReadable = () =>
        new ReadableStream({
          start: (c) => (source = c),
          cancel: () => {
            source = null;
            if (this.socket === socket) this.readable = makeReadable();
          },
        });
      this.readable = makeReadable();
      socket.onmessage = (m) => {
        if (typeof m.data !== "string") source?.enqueue(new Uint8Array(m.data));
      };
      socket.onclose = () => {
        if (this.socket !== socket) return;
        source?.error(new DOMException("The device has been lost.", "NetworkError"));
        this.dispatchEvent(new Event("disconnect"));
      };
      this.writable = new WritableStream({
        write: (chunk) => {
          if (socket.readyState !== WebSocket.OPEN) {
            throw new DOMException("The device has been lost.", "NetworkError");
          }
          socket.send(chunk);
        },
      });
    }
    async close() {
      const socket = this.socket;
      this.socket = null;
      this.readable = null;
      this.writable = null;
      socket?.close();
    }
  }
  const port = new StandInPort();
  const serial = new EventTarget();
  port.addEventListener("disconnect", () => {
    const event = new Event("disconnect");
    Object.defineProperty(event, "target", { value: port });
    serial.dispatchEvent(event);
  });
  serial.getPorts = async () => [port];
  serial.requestPort = async () => port;
  Object.defineProperty(Navigator.prototype, "serial", { get: () => serial, configurable: true });
}
