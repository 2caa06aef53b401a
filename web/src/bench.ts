// The "All readers" table: every granted reader in a core module of its own,
// pinned to its device, all served at once (the browser's event loop
// interleaves the modules' waits). The rows, the state texts, the questions
// and the summary come from the core; this file only places them.
import { Core, type BenchCommandName, type BenchRow, type CoreEvent, type CoreFactory, type Question } from "./core";

// A device a reader may be on, and how to load a module that reaches it alone.
export interface BenchDevice {
  key: unknown; // the same device keeps its module between searches
  usb: boolean;
  slot: number; // COM slot, for a serial device
  load(onEvent: (event: CoreEvent) => void): Promise<Core>;
}

interface Member {
  device: BenchDevice;
  core: Core;
  row: BenchRow | null;
  tr: HTMLTableRowElement | null;
  lines: string[];
}

export class BenchTable {
  private members: Member[] = [];
  private ends: [number, number][] = [];
  private serving = 0;

  constructor(
    private readonly main: Core,
    private readonly body: HTMLTableSectionElement,
    private readonly summary: HTMLElement,
  ) {}

  // The readers served by the last or running command.
  get readers(): number {
    return this.serving;
  }

  // Looks for a reader on each device, each in its own module, all at once.
  async find(devices: BenchDevice[]): Promise<void> {
    const kept = this.members.filter((m) => devices.some((d) => d.key === m.device.key));
    for (const device of devices) {
      if (kept.some((m) => m.device.key === device.key)) continue;
      const member: Member = { device, core: null as unknown as Core, row: null, tr: null, lines: [] };
      member.core = await device.load((event) => this.onEvent(member, event));
      kept.push(member);
    }
    this.members = kept;
    await Promise.all(
      this.members.map(async (m) => {
        m.row = (await m.core.benchFind(m.device.usb, m.device.slot))[0] ?? null;
      }),
    );
    this.body.replaceChildren();
    for (const m of this.members) {
      m.tr = m.row ? this.rowOf(m.row) : null;
      if (m.tr) this.body.append(m.tr);
    }
  }

  // Runs `command` on every reader found, after the core's one question for
  // all of them; the flash takes the image `file`.
  async run(command: BenchCommandName, file?: { name: string; bytes: Uint8Array }): Promise<void> {
    const chosen = this.members.filter((m) => m.row);
    if (chosen.length === 0) return;
    const names = chosen.map((m) => m.row!.name);
    if (!(await this.main.benchConfirm(command, names, file))) return;
    const fields = command === "write" ? this.main.fieldsText() : "";
    this.ends = [];
    this.serving = chosen.length;
    this.summary.textContent = this.main.benchSummary(this.serving, this.ends);
    for (const m of chosen) {
      m.lines = [];
      this.cell(m, "state").textContent = m.row!.state;
      this.cell(m, "lines").querySelector("pre")!.textContent = "";
      this.cell(m, "progress").replaceChildren();
    }
    await Promise.all(chosen.map((m) => m.core.benchRun(command, fields, file)));
  }

  // Asks the running transfers to stop, once the core's question had OK.
  async stop(): Promise<void> {
    if (!(await this.main.benchConfirmStop())) return;
    for (const m of this.members) m.core.stopTransfer();
  }

  // The emulator's controls of the reader in row `index`'s module (the demo
  // and the tests).
  emulator(index: number, request: string): Record<string, unknown> {
    return this.members.filter((m) => m.row)[index]?.core.emulator(request) ?? {};
  }

  private onEvent(m: Member, event: CoreEvent): void {
    if (!m.tr) return;
    switch (event.kind) {
      case "bench-state":
        this.cell(m, "state").textContent = event.text;
        m.tr.dataset.state = event.done ? "done" : "";
        break;
      case "bench-line":
        m.lines.push(event.text);
        this.cell(m, "lines").querySelector("pre")!.textContent = m.lines.join("\n");
        break;
      case "bench-progress": {
        const cell = this.cell(m, "progress");
        let bar = cell.querySelector("progress");
        if (!bar) {
          bar = document.createElement("progress");
          bar.setAttribute("aria-label", `Transfer to ${m.row!.name}`);
          cell.append(bar);
        }
        bar.max = Math.max(1, event.total);
        bar.value = event.sent;
        break;
      }
      case "bench-end":
        this.cell(m, "progress").replaceChildren();
        this.ends.push([event.outcome, event.seconds]);
        this.summary.textContent = this.main.benchSummary(this.serving, this.ends);
        break;
      default:
        break;
    }
  }

  private cell(m: Member, name: string): HTMLElement {
    return m.tr!.querySelector(`[data-column="${name}"]`) as HTMLElement;
  }

  private rowOf(row: BenchRow): HTMLTableRowElement {
    const tr = document.createElement("tr");
    tr.dataset.name = row.name;
    for (const [name, text] of [
      ["link", row.link],
      ["port", row.port],
      ["model", row.model],
      ["version", row.version],
      ["state", row.state],
      ["progress", ""],
    ]) {
      const td = document.createElement("td");
      td.dataset.column = name;
      td.textContent = text;
      tr.append(td);
    }
    const lines = document.createElement("td");
    lines.dataset.column = "lines";
    const details = document.createElement("details");
    const summary = document.createElement("summary");
    summary.textContent = "Lines";
    details.append(summary, document.createElement("pre"));
    lines.append(details);
    tr.append(lines);
    return tr;
  }
}

// The devices of the emulator demo: one emulated reader per word of
// `?emulator=` ("usb", "serial" for COM1, "comN"), each in a module of its own.
export function emulatedDevices(
  words: { mode: number; slot: number }[],
  factory: CoreFactory,
  ask: (q: Question) => Promise<boolean>,
): BenchDevice[] {
  return words.map((w, index) => ({
    key: index,
    usb: w.mode === 1,
    slot: w.slot || 1,
    load: (onEvent) => Core.load(factory, w.mode, onEvent, ask, {}, w.slot),
  }));
}
