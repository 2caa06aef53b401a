// The page: the main window's commands, fields and status box over the core.
// It shows what the core says and asks; it holds no rule of the reader's.
import { Core, type Bytes, type CoreEvent, type CoreFactory, type FieldView, type Question } from "./core";
import { BenchTable, emulatedDevices, type BenchDevice } from "./bench";
import { WebHidTransport, usableDevice } from "./webhid";
import { WebSerialTransport } from "./webserial";

declare global {
  interface Window {
    createMv4700Core?: CoreFactory;
    // For the tests and scripts: the page's core once it is ready.
    mv4700?: { core: Core; bench: BenchTable; ready: boolean };
  }
}

const byId = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;

// The emulated readers of the demo: `?emulator=usb`, `serial` (COM1) or
// `comN`, or several of them, comma-separated. The page's own reader is the
// first; the "All readers" table serves each in a module of its own.
function emulatedReaders(): { mode: number; slot: number }[] {
  const words = (new URLSearchParams(location.search).get("emulator") ?? "").split(",");
  const readers: { mode: number; slot: number }[] = [];
  for (const word of words) {
    const com = /^com(\d+)$/.exec(word);
    if (word === "usb") readers.push({ mode: 1, slot: 0 });
    else if (word === "serial") readers.push({ mode: 2, slot: 1 });
    else if (com) readers.push({ mode: 2, slot: Number(com[1]) });
  }
  return readers;
}

function loadScript(src: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = src;
    script.onload = () => resolve();
    script.onerror = () => reject(new Error(`${src} did not load`));
    document.head.append(script);
  });
}

class StatusView {
  private line: HTMLElement | null = null;
  private color = "";
  constructor(private readonly box: HTMLElement) {}

  show(event: CoreEvent): void {
    switch (event.kind) {
      case "clear":
        this.box.replaceChildren();
        this.line = null;
        break;
      case "color":
        this.color = event.text;
        break;
      case "open":
        this.piece(event.text);
        break;
      case "line":
        this.piece(event.text);
        this.line = null;
        break;
      default:
        return;
    }
    this.box.scrollTop = this.box.scrollHeight;
  }

  private piece(text: string): void {
    if (!this.line) {
      this.line = document.createElement("div");
      this.line.className = "line";
      this.box.append(this.line);
    }
    const span = document.createElement("span");
    span.textContent = text;
    if (this.color) span.style.color = this.color;
    this.line.append(span);
  }
}

// The core's message boxes as the page's own modal dialog.
function askWith(dialog: HTMLDialogElement): (q: Question) => Promise<boolean> {
  const ok = byId<HTMLButtonElement>("question-ok");
  const cancel = byId<HTMLButtonElement>("question-cancel");
  return (q) =>
    new Promise((resolve) => {
      byId("question-title").textContent = q.title;
      byId("question-text").textContent = q.text;
      cancel.hidden = !q.cancel;
      const answer = (value: boolean) => {
        ok.onclick = cancel.onclick = null;
        dialog.onclose = null;
        dialog.close();
        resolve(value);
      };
      ok.onclick = () => answer(true);
      cancel.onclick = () => answer(false);
      // Escape answers as Cancel where there is one, else as OK.
      dialog.onclose = () => answer(!q.cancel);
      dialog.showModal();
      ok.focus();
    });
}

function fieldControl(core: Core, field: FieldView, index: number, refresh: () => void): HTMLElement {
  const wrap = document.createElement("div");
  const id = `field-${field.key}`;
  const label = document.createElement("label");
  label.htmlFor = id;
  label.textContent = field.caption;
  let control: HTMLInputElement | HTMLSelectElement;
  if (field.kind === "switch") {
    wrap.className = "field switch";
    const box = document.createElement("input");
    box.type = "checkbox";
    box.addEventListener("change", () => {
      if (!core.setField(index, box.checked ? "1" : "0")) refresh();
    });
    control = box;
    wrap.append(box, label);
  } else if (field.items.length > 0) {
    wrap.className = "field";
    const list = document.createElement("select");
    for (const item of field.items) list.add(new Option(item, item));
    list.addEventListener("change", () => {
      if (!core.setField(index, list.value)) refresh();
    });
    control = list;
    wrap.append(label, list);
  } else {
    wrap.className = "field";
    const box = document.createElement("input");
    box.type = "text";
    box.autocomplete = "off";
    box.spellcheck = false;
    let accepted = field.text;
    box.addEventListener("input", () => {
      // The core keeps the limits: a refused edit is taken back.
      if (core.setField(index, box.value)) {
        accepted = box.value;
      } else {
        const at = Math.max(0, (box.selectionStart ?? 1) - (box.value.length - accepted.length));
        box.value = accepted;
        box.setSelectionRange(at, at);
      }
    });
    control = box;
    wrap.append(label, box);
    box.addEventListener("refresh", () => (accepted = box.value));
  }
  control.id = id;
  control.dataset.field = String(index);
  return wrap;
}

function showFields(core: Core, form: HTMLFormElement): void {
  core.fields().forEach((field, index) => {
    const control = form.querySelector<HTMLInputElement | HTMLSelectElement>(`[data-field="${index}"]`);
    if (!control) return;
    if (control instanceof HTMLInputElement && control.type === "checkbox") {
      control.checked = field.value !== 0;
    } else {
      control.value = field.text;
      control.dispatchEvent(new Event("refresh"));
    }
    control.disabled = !field.enabled;
    (control.closest(".field") as HTMLElement).hidden = !field.visible;
  });
}

async function pickFile(input: HTMLInputElement): Promise<File | null> {
  return new Promise((resolve) => {
    input.value = "";
    input.onchange = () => resolve(input.files?.[0] ?? null);
    input.oncancel = () => resolve(null);
    input.click();
  });
}

function download(name: string, bytes: Bytes): void {
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// The save dialog where the browser has one; else a download.
async function saveBytes(core: Core): Promise<void> {
  const picker = (window as unknown as { showSaveFilePicker?: (o: object) => Promise<FileSystemFileHandle> })
    .showSaveFilePicker;
  let handle: FileSystemFileHandle | null = null;
  if (picker) {
    try {
      handle = await picker({ suggestedName: "settings.mvs", types: [{ description: "Settings", accept: { "application/octet-stream": [".mvs"] } }] });
    } catch {
      return; // the operator closed the picker
    }
  }
  const name = handle?.name ?? "settings.mvs";
  const { bytes } = await core.saveSettings(name);
  if (!bytes) return;
  if (handle) {
    const writable = await (handle as unknown as { createWritable(): Promise<FileSystemWritableFileStream> }).createWritable();
    await writable.write(bytes);
    await writable.close();
  } else {
    download(name, bytes);
  }
}

async function main(): Promise<void> {
  const emulated = emulatedReaders();
  const mode = emulated[0]?.mode ?? 0;
  const notice = byId<HTMLParagraphElement>("notice");
  const status = new StatusView(byId("status"));
  const progress = byId<HTMLProgressElement>("progress");
  const progressLabel = byId("progress-label");
  const stop = byId<HTMLButtonElement>("stop");
  const form = byId<HTMLFormElement>("fields");
  const groups = ["group-file", "group-prog"].map((id) => byId(id));
  const transports: { hid?: WebHidTransport; serial?: WebSerialTransport } = {};
  if (mode === 0) {
    if (navigator.hid) transports.hid = new WebHidTransport(navigator.hid);
    if (navigator.serial) transports.serial = new WebSerialTransport(navigator.serial);
    const missing = [!navigator.hid && "WebHID", !navigator.serial && "WebSerial"].filter(Boolean);
    if (missing.length > 0) {
      notice.hidden = false;
      notice.textContent =
        `This browser offers no ${missing.join(" and no ")}, so the page cannot reach a reader. ` +
        "Use a Chromium-based browser on a desktop: Google Chrome, Microsoft Edge or Opera.";
    }
  }
  let testing = false;
  // A button is off while a command runs, while test mode locks its menu,
  // and for good when this page cannot use it.
  let busy = false;
  let menusLocked = false;
  const buttons = [...document.querySelectorAll<HTMLButtonElement>("nav button, .devices button, #bench button:not(#bench-stop)")];
  const applyEnabled = () => {
    for (const b of buttons) {
      const locked = menusLocked && [...groups, byId("bench")].some((g) => g.contains(b));
      b.disabled = busy || locked || b.dataset.unavailable === "true";
    }
    form.inert = busy;
  };
  const onEvent = (event: CoreEvent) => {
    if (event.kind === "progress") {
      progressLabel.hidden = false;
      progress.max = Math.max(1, event.total);
      progress.value = event.sent;
    } else if (event.kind === "testing") {
      byId("testing").hidden = !event.on;
      testing = event.on;
    } else if (event.kind === "menus") {
      menusLocked = !event.on;
      applyEnabled();
    } else {
      status.show(event);
    }
  };
  const script = mode === 0 ? "mv4700-core.js" : "mv4700-emulated.js";
  await loadScript(script);
  const ask = askWith(byId("question"));
  const core = await Core.load(window.createMv4700Core!, mode, onEvent, ask, transports, emulated[0]?.slot ?? 0);
  const about = core.about();
  byId("title").textContent = about.name;
  document.title = about.name;

  const refresh = () => showFields(core, form);
  form.addEventListener("submit", (e) => e.preventDefault());
  core.fields().forEach((field, index) => form.append(fieldControl(core, field, index, refresh)));
  refresh();

  const granted = byId("granted");
  const showGranted = async () => {
    if (mode !== 0) {
      granted.textContent = mode === 1 ? "Emulated reader on USB" : `Emulated reader on COM${emulated[0].slot}`;
      return;
    }
    const usb = navigator.hid ? (await navigator.hid.getDevices()).filter((d) => d.vendorId === about.vendorId && d.productId === about.productId) : [];
    const ports = navigator.serial ? await navigator.serial.getPorts() : [];
    granted.textContent = `${usb.length} USB reader(s), ${ports.length} serial port(s) granted`;
    if (transports.hid && usb.length > 0 && (await transports.hid.count(about.vendorId, about.productId)) === 0) {
      notice.hidden = false;
      notice.textContent =
        "The browser withholds this reader's configuration reports (it does not let pages use keyboards). " +
        "A reader must offer them in a collection of their own.";
    }
  };
  byId("add-usb").dataset.unavailable = String(mode !== 0 || !navigator.hid);
  byId("add-serial").dataset.unavailable = String(mode !== 0 || !navigator.serial);
  applyEnabled();
  byId("add-usb").addEventListener("click", async () => {
    await navigator.hid?.requestDevice({ filters: [{ vendorId: about.vendorId, productId: about.productId }] }).catch(() => []);
    await showGranted();
  });
  byId("add-serial").addEventListener("click", async () => {
    await navigator.serial?.requestPort().catch(() => null);
    await showGranted();
  });
  await showGranted();

  // Each command keeps the page's input until it is done, as the window does.
  const run = async (work: () => Promise<unknown>) => {
    if (core.busy) return;
    document.body.setAttribute("aria-busy", "true");
    busy = true;
    applyEnabled();
    try {
      await work();
    } finally {
      busy = false;
      applyEnabled();
      progressLabel.hidden = true;
      stop.hidden = true;
      document.body.removeAttribute("aria-busy");
      refresh();
    }
  };
  const actions: Record<string, () => Promise<unknown>> = {
    write: () => core.command("write_settings"),
    read: () => core.command("read_settings"),
    reset: () => core.command("reset"),
    version: () => core.command("read_version"),
    clear: () => core.command("clear_fields"),
    notes: () => core.command("release_notes"),
    open: async () => {
      const file = await pickFile(byId("pick-settings"));
      if (file) await core.openSettings(file.name, new Uint8Array(await file.arrayBuffer()));
    },
    save: () => saveBytes(core),
    firmware: async () => {
      const file = await pickFile(byId("pick-firmware"));
      if (!file) return;
      progress.value = 0;
      stop.hidden = false;
      await core.firmwareUpdate(file.name, new Uint8Array(await file.arrayBuffer()));
    },
    "start-test": async () => {
      await core.startTest();
      byId("status").focus();
    },
    "end-test": () => core.endTest(),
  };
  for (const button of document.querySelectorAll<HTMLButtonElement>("nav button")) {
    const action = actions[button.dataset.action ?? ""];
    button.addEventListener("click", () => void run(action));
  }
  stop.addEventListener("click", () => core.stopTransfer());
  // Test mode: keys typed into the status box go to the core, and the serial
  // line is looked at between commands, as the window's event loop does.
  byId("status").addEventListener("keydown", (e) => {
    if (!testing || e.key.length !== 1 || e.ctrlKey || e.altKey || e.metaKey) return;
    e.preventDefault();
    void core.keyTyped(e.key).catch(() => {});
  });
  setInterval(() => {
    if (testing && !core.busy) void core.poll().catch(() => {});
  }, 50);
  // "All readers": each granted device (each emulated reader) in a module of its own.
  const bench = new BenchTable(core, byId<HTMLTableSectionElement>("bench-rows"), byId("bench-summary"));
  const factory = window.createMv4700Core!;
  const benchDevices = async (): Promise<BenchDevice[]> => {
    if (mode !== 0) return emulatedDevices(emulated, factory, ask);
    const devices: BenchDevice[] = [];
    const hid = navigator.hid;
    const serial = navigator.serial;
    if (hid) {
      for (const d of await hid.getDevices()) {
        if (d.vendorId !== about.vendorId || d.productId !== about.productId || !usableDevice(d)) continue;
        devices.push({ key: d, usb: true, slot: 0, load: (on) => Core.load(factory, 0, on, ask, { hid: new WebHidTransport(hid, d) }) });
      }
    }
    if (serial) {
      (await serial.getPorts()).forEach((port, k) =>
        devices.push({ key: port, usb: false, slot: k + 1, load: (on) => Core.load(factory, 0, on, ask, { serial: new WebSerialTransport(serial) }) }),
      );
    }
    return devices;
  };
  const benchStop = byId<HTMLButtonElement>("bench-stop");
  const benchActions: Record<string, () => Promise<unknown>> = {
    find: async () => bench.find(await benchDevices()),
    write: () => bench.run("write"),
    version: () => bench.run("version"),
    reset: () => bench.run("reset"),
    flash: async () => {
      const file = await pickFile(byId("pick-firmware"));
      if (!file) return;
      benchStop.hidden = false;
      try {
        await bench.run("flash", { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
      } finally {
        benchStop.hidden = true;
      }
    },
  };
  for (const button of document.querySelectorAll<HTMLButtonElement>("#bench button[data-bench]")) {
    const action = benchActions[button.dataset.bench ?? ""];
    button.addEventListener("click", () => void run(action));
  }
  benchStop.addEventListener("click", () => void bench.stop());

  window.mv4700 = { core, bench, ready: true };
  document.body.dataset.ready = "true";
}

main().catch((error: Error) => {
  const notice = byId("notice");
  notice.hidden = false;
  notice.textContent = `The page could not start: ${error.message}`;
});
