// The core's serial transport over WebSerial: slot n is the n-th port the
// operator granted. It opens at the speed the core asks for, writes, and
// holds what came in until the core takes it. The speeds, the order of the
// search and every wait's length are the core's.
import type { Bytes, SerialTransport } from "./core";
import { Waiter } from "./waiter";

// The answers to open(), as the core reads them.
const OPEN_OK = 0;
const OPEN_ABSENT = 1;
const OPEN_BUSY = 2;
const OPEN_FAILED = 3;

export class WebSerialTransport implements SerialTransport {
  private port: SerialPort | null = null;
  private reader: ReadableStreamDefaultReader<Uint8Array> | null = null;
  private writer: WritableStreamDefaultWriter<Uint8Array> | null = null;
  private lastWrite: Promise<boolean> = Promise.resolve(true);
  private reading: Promise<void> = Promise.resolve();
  private chunks: Uint8Array[] = [];
  private count = 0;
  private gone = false;
  private readonly arrived = new Waiter();

  constructor(private readonly serial: Serial) {
    serial.addEventListener("disconnect", (event) => {
      if (event.target === this.port) this.markLost();
    });
  }

  async open(slot: number, baud: number): Promise<number> {
    await this.close();
    const port = (await this.serial.getPorts())[slot - 1];
    if (!port) return OPEN_ABSENT;
    try {
      await port.open({ baudRate: baud, dataBits: 8, stopBits: 1, parity: "none", flowControl: "none" });
    } catch (error) {
      // Open already (in another tab or program): busy; anything else failed.
      return (error as DOMException).name === "InvalidStateError" ? OPEN_BUSY : OPEN_FAILED;
    }
    this.port = port;
    this.gone = false;
    this.discard();
    this.reading = this.readLoop(port);
    return OPEN_OK;
  }

  async close(): Promise<void> {
    const port = this.port;
    if (!port) return;
    // What was written goes out before the port closes.
    await this.lastWrite;
    this.writer?.releaseLock();
    this.writer = null;
    this.port = null;
    try {
      await this.reader?.cancel();
    } catch {
      // The stream has failed already.
    }
    await this.reading;
    try {
      await port.close();
    } catch {
      // A port that went away cannot be closed again.
    }
    this.discard();
  }

  // Queues the bytes on the port's one writer and returns at once: the
  // stream keeps their order, the core's next wait gives them their time,
  // and a close waits for the last of them. False when the port cannot take
  // them (closed, or gone).
  write(bytes: Bytes): boolean {
    if (!this.port || this.gone) return false;
    if (!this.writer) {
      const writable = this.port.writable;
      if (!writable) return false;
      this.writer = writable.getWriter();
    }
    this.lastWrite = this.writer.write(bytes).then(
      () => true,
      () => {
        this.markLost();
        return false;
      },
    );
    return true;
  }

  async waitFor(count: number, milliseconds: number): Promise<number> {
    await this.arrived.until(() => this.count >= count || this.gone, milliseconds);
    return this.gone ? -1 : this.count;
  }

  held(): number {
    return this.count;
  }

  take(count: number): Uint8Array {
    const all = new Uint8Array(this.count);
    let at = 0;
    for (const c of this.chunks) {
      all.set(c, at);
      at += c.length;
    }
    const taken = all.slice(0, count);
    this.chunks = count < all.length ? [all.slice(count)] : [];
    this.count = all.length - taken.length;
    return taken;
  }

  discard(): void {
    this.chunks = [];
    this.count = 0;
  }

  lost(): boolean {
    return this.gone;
  }

  private markLost(): void {
    this.gone = true;
    this.arrived.notify();
  }

  private async readLoop(port: SerialPort): Promise<void> {
    while (port === this.port && port.readable) {
      const reader = port.readable.getReader();
      this.reader = reader;
      try {
        for (;;) {
          const { value, done } = await reader.read();
          if (done) break;
          if (value && value.length > 0) {
            this.chunks.push(value);
            this.count += value.length;
            this.arrived.notify();
          }
        }
      } catch (error) {
        // A framing or parity error leaves the port usable; anything else is a lost line.
        const name = (error as DOMException).name;
        if (name !== "FramingError" && name !== "ParityError" && name !== "BreakError" && name !== "BufferOverrunError") {
          if (port === this.port) this.markLost();
          return;
        }
      } finally {
        reader.releaseLock();
        this.reader = null;
      }
    }
  }
}
