// The page's side of the core's API: loads a core module (over the browser's
// devices or over the emulator), hands it the transports, and runs one
// command at a time. Every line, question and figure comes from the core;
// nothing here knows the reader's protocol.

// Bytes in a plain (not shared) buffer, as the browser's device calls take them.
export type Bytes = Uint8Array<ArrayBuffer>;

export interface HidTransport {
  count(vendorId: number, productId: number): Promise<number>;
  open(index: number): Promise<number>;
  reportLength(handle: number, input: boolean): number;
  send(handle: number, reportId: number, data: Bytes): Promise<boolean>;
  read(handle: number, reports: number, milliseconds: number): Promise<Uint8Array[] | null>;
  close(handle: number): Promise<void>;
  flush(handle: number): void;
  name(handle: number): string;
}

export interface SerialTransport {
  open(slot: number, baud: number): Promise<number>;
  close(): Promise<void>;
  write(bytes: Bytes): boolean;
  waitFor(count: number, milliseconds: number): Promise<number>;
  held(): number;
  take(count: number): Uint8Array;
  discard(): void;
  lost(): boolean;
}

export type CoreEvent =
  | { kind: "clear" }
  | { kind: "line" | "open" | "color"; text: string }
  | { kind: "progress"; sent: number; total: number }
  | { kind: "testing" | "menus"; on: boolean }
  | { kind: "done"; outcome: number }
  // A reader of the "All readers" table, from its own module.
  | { kind: "bench-state"; text: string; done: boolean }
  | { kind: "bench-line"; text: string }
  | { kind: "bench-progress"; sent: number; total: number }
  | { kind: "bench-end"; outcome: number; seconds: number };

// A reader of the "All readers" table as its module found it; every text is
// the core's.
export interface BenchRow {
  name: string;
  link: string;
  port: string;
  model: string;
  version: string;
  state: string;
}

// The commands of the "All readers" table, by the core's numbers.
export const BenchCommand = { write: 0, version: 1, reset: 2, flash: 3 } as const;
export type BenchCommandName = keyof typeof BenchCommand;

// A message box of the core: `cancel` when it offers Cancel beside OK.
export interface Question {
  icon: number;
  cancel: boolean;
  title: string;
  text: string;
}

export interface FieldView {
  key: string;
  caption: string;
  kind: "text" | "number" | "entry" | "switch";
  text: string;
  value: number;
  enabled: boolean;
  visible: boolean;
  items: string[];
  limit?: number;
}

export interface About {
  vendorId: number;
  productId: number;
  name: string;
}

// What the core module offers (emscripten's runtime, as exported).
interface CoreModule {
  ccall(name: string, ret: string | null, types: string[], args: unknown[], opts?: { async: boolean }): unknown;
  UTF8ToString(pointer: number): string;
  FS: {
    writeFile(path: string, data: Uint8Array): void;
    readFile(path: string): Bytes;
    unlink(path: string): void;
  };
  mvTransports: { hid?: HidTransport; serial?: SerialTransport };
  mvStopRequested: boolean;
}

export type CoreFactory = (settings: Record<string, unknown>) => Promise<CoreModule>;

// The commands that reach a reader or a file, by their exported names.
export type Command =
  | "write_settings"
  | "read_settings"
  | "reset"
  | "read_version"
  | "clear_fields"
  | "release_notes";

export class Core {
  private constructor(private readonly module: CoreModule) {}
  private running = false;

  // Loads the module; `mode` 0 uses `transports`, 1 and 2 the emulator
  // module's reader on USB or on COM `slot` (COM1 when 0). Events and
  // questions go to the handlers.
  static async load(
    factory: CoreFactory,
    mode: number,
    onEvent: (event: CoreEvent) => void,
    ask: (question: Question) => Promise<boolean>,
    transports: { hid?: HidTransport; serial?: SerialTransport } = {},
    slot = 0,
  ): Promise<Core> {
    const module = await factory({
      onCoreEvent: (kind: string, text: string, a: number, b: number) =>
        onEvent(toEvent(kind, text, a, b)),
      ask: (icon: number, cancel: boolean, title: string, text: string) =>
        ask({ icon, cancel, title, text }),
      mvTransports: transports,
      mvStopRequested: false,
      print: () => {},
      printErr: (text: string) => console.warn(text),
    });
    const core = new Core(module);
    if (core.call("mv_start", "number", ["number", "number"], [mode, slot]) !== 1) {
      throw new Error(`this core module does not serve mode ${mode}`);
    }
    return core;
  }

  get busy(): boolean {
    return this.running;
  }

  about(): About {
    return JSON.parse(this.text("mv_about")) as About;
  }

  fields(): FieldView[] {
    return JSON.parse(this.text("mv_fields")) as FieldView[];
  }

  // False when the field refuses the text (it keeps what it held).
  setField(index: number, text: string): boolean {
    return this.call("mv_set_field", "number", ["number", "string"], [index, text]) === 1;
  }

  command(name: Command): Promise<number> {
    return this.exclusive(() => this.callAsync(`mv_${name}`, [], []));
  }

  // The operator's settings file: its bytes go through the core's loader.
  openSettings(name: string, bytes: Uint8Array): Promise<number> {
    return this.exclusive(async () => {
      const path = fileName(name);
      this.module.FS.writeFile(path, bytes);
      try {
        return await this.callAsync("mv_open_settings", ["string"], [path]);
      } finally {
        this.module.FS.unlink(path);
      }
    });
  }

  // The settings file the core writes; null when it wrote none.
  saveSettings(name: string): Promise<{ outcome: number; bytes: Bytes | null }> {
    return this.exclusive(async () => {
      const path = fileName(name);
      const outcome = await this.callAsync("mv_save_settings", ["string"], [path]);
      let bytes: Bytes | null = null;
      try {
        bytes = this.module.FS.readFile(path);
        this.module.FS.unlink(path);
      } catch {
        bytes = null;
      }
      return { outcome, bytes };
    });
  }

  firmwareUpdate(name: string, bytes: Uint8Array): Promise<number> {
    return this.exclusive(async () => {
      const path = fileName(name);
      this.module.FS.writeFile(path, bytes);
      this.module.mvStopRequested = false;
      try {
        return await this.callAsync("mv_firmware_update", ["string"], [path]);
      } finally {
        this.module.FS.unlink(path);
      }
    });
  }

  // Asks a running transfer to stop; it ends through its own closing steps.
  stopTransfer(): void {
    this.module.mvStopRequested = true;
  }

  startTest(): Promise<number> {
    return this.exclusive(async () => (await this.callAsync("mv_start_test", [], []), 0));
  }
  endTest(): Promise<number> {
    return this.exclusive(async () => (await this.callAsync("mv_end_test", [], []), 0));
  }
  keyTyped(text: string): Promise<number> {
    return this.exclusive(async () => (await this.callAsync("mv_key_typed", ["string"], [text]), 0));
  }
  // The serial line's news, between commands; skipped while one runs.
  async poll(): Promise<void> {
    if (this.running) return;
    await this.exclusive(async () => (await this.callAsync("mv_poll", [], []), 0));
  }

  // The fields as this module holds them, for another module to copy.
  fieldsText(): string {
    return this.text("mv_fields");
  }

  // "All readers": the reader on this module's device (the USB reader, or
  // COM `slot`), or none.
  benchFind(usb: boolean, slot: number): Promise<BenchRow[]> {
    return this.exclusive(async () => {
      const pointer = await this.callAsync("mv_bench_find", ["number", "number"], [usb ? 1 : 0, slot]);
      return JSON.parse(this.module.UTF8ToString(pointer)) as BenchRow[];
    });
  }

  // Runs a bench command on this module's reader; true when it is done.
  // `fields` is fieldsText() of the main module; `file` the checked image.
  benchRun(command: BenchCommandName, fields: string, file?: { name: string; bytes: Uint8Array }): Promise<boolean> {
    return this.exclusive(async () => {
      this.module.mvStopRequested = false;
      const path = file ? this.putFile(file) : "";
      try {
        return (await this.callAsync("mv_bench_run", ["number", "string", "string"], [BenchCommand[command], fields, path])) === 1;
      } finally {
        if (path) this.module.FS.unlink(path);
      }
    });
  }

  // The question a bench command asks once, naming the readers; true when it may run.
  benchConfirm(command: BenchCommandName, names: string[], file?: { name: string; bytes: Uint8Array }): Promise<boolean> {
    return this.exclusive(async () => {
      const path = file ? this.putFile(file) : "";
      try {
        return (await this.callAsync("mv_bench_confirm", ["number", "string", "string"], [BenchCommand[command], JSON.stringify(names), path])) === 1;
      } finally {
        if (path) this.module.FS.unlink(path);
      }
    });
  }

  benchConfirmStop(): Promise<boolean> {
    return this.exclusive(async () => (await this.callAsync("mv_bench_confirm_stop", [], [])) === 1);
  }

  // The table's summary line for `readers` readers and the ends so far, as
  // the bench-end events gave them.
  benchSummary(readers: number, ends: [number, number][]): string {
    return this.module.UTF8ToString(
      this.call("mv_bench_summary", "number", ["number", "string"], [readers, JSON.stringify(ends)]) as number,
    );
  }

  emulator(request: string): Record<string, unknown> {
    const text = this.module.UTF8ToString(
      this.call("mv_emulator", "number", ["string"], [request]) as number,
    );
    return text ? (JSON.parse(text) as Record<string, unknown>) : {};
  }

  private putFile(file: { name: string; bytes: Uint8Array }): string {
    const path = fileName(file.name);
    this.module.FS.writeFile(path, file.bytes);
    return path;
  }

  private text(name: string): string {
    return this.module.UTF8ToString(this.call(name, "number", [], []) as number);
  }

  private call(name: string, ret: string | null, types: string[], args: unknown[]): unknown {
    return this.module.ccall(name, ret, types, args);
  }

  private async callAsync(name: string, types: string[], args: unknown[]): Promise<number> {
    return Number(await this.module.ccall(name, "number", types, args, { async: true }));
  }

  // The core is suspended inside a command while it waits: a second call
  // would run on top of it, so calls wait their turn.
  private async exclusive<T>(work: () => Promise<T>): Promise<T> {
    if (this.running) throw new Error("the core is busy");
    this.running = true;
    try {
      return await work();
    } finally {
      this.running = false;
    }
  }
}

function toEvent(kind: string, text: string, a: number, b: number): CoreEvent {
  switch (kind) {
    case "clear":
      return { kind };
    case "progress":
      return { kind, sent: a, total: b };
    case "testing":
    case "menus":
      return { kind, on: a !== 0 };
    case "done":
      return { kind, outcome: a };
    case "bench-state":
      return { kind, text, done: a !== 0 };
    case "bench-line":
      return { kind, text };
    case "bench-progress":
      return { kind, sent: a, total: b };
    case "bench-end":
      return { kind, outcome: a, seconds: b };
    default:
      return { kind: kind as "line" | "open" | "color", text };
  }
}

// A name in the core's file system: the operator's file name without folders.
function fileName(name: string): string {
  const base = name.split(/[\\/]/).pop() ?? "";
  return base === "" || base === "." || base === ".." ? "file" : base;
}
