// The "All readers" table in headless Chromium: emulated readers, each in a
// core module of its own, served at once through the core's bench engine.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchBrowser, openPage, serveSite } from "./page_rig.mjs";

let browser, server, scratch;
before(async () => {
  server = await serveSite();
  browser = await launchBrowser();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), "mv4700-bench-"));
});
after(async () => {
  await browser?.close();
  await server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

test("three readers: the page's settings written to all; one unplugged fails alone", async () => {
  const p = await openPage(browser, server.url, "?emulator=usb,com2,com3");
  await p.bench("find");
  const found = await p.benchRows();
  assert.deepEqual(found.map((r) => [r.link, r.port, r.model, r.state]), [
    ["USB", "/dev/hidraw-sim0", "4700-01", "waiting"],
    ["RS232", "COM2", "4700-01", "waiting"],
    ["RS232", "COM3", "4700-01", "waiting"],
  ]);
  assert.ok(found.every((r) => /Firmware V/.test(r.version)), JSON.stringify(found));

  await p.type("prefix", "AB");
  await p.select("delimiter", "<TAB>");
  await p.bench("write");
  const written = await p.benchRows();
  assert.deepEqual(written.map((r) => r.state), ["done", "done", "done"]);
  assert.ok(written.every((r) => r.lines.at(-1) === "verified: every field as written"));
  assert.match(await p.page.$eval("#bench-summary", (e) => e.textContent), /^3 readers: 3 done, 0 failed, \d+\.\d s$/);
  const settings = [];
  for (let i = 0; i < 3; ++i) settings.push((await p.benchEmulator(i, "state")).settings);
  assert.ok(settings.every((s) => s === settings[0] && s.includes("4142")), settings.join("\n"));
  assert.deepEqual(await p.lines(), [], "the page's own status box heard nothing");

  // The reset asks once, naming every reader: Cancel sends nothing.
  const sent = (await p.benchEmulator(1, "state")).sentBytes;
  const asked = await p.bench("reset", [false]);
  assert.equal(asked.length, 1);
  assert.match(asked[0].text, /USB \/dev\/hidraw-sim0\nRS232 COM2\nRS232 COM3/);
  assert.equal((await p.benchEmulator(1, "state")).sentBytes, sent);

  // COM3 goes silent: it fails with its own last line, within its own
  // bounded waits, while the others are done.
  await p.benchEmulator(2, "unplug");
  const started = Date.now();
  await p.bench("version");
  const rows = await p.benchRows();
  assert.deepEqual(rows.slice(0, 2).map((r) => r.state), ["done", "done"]);
  assert.match(rows[2].state, /^failed: \S/);
  assert.equal(rows[2].state, `failed: ${rows[2].lines.at(-1).trim()}`);
  assert.match(await p.page.$eval("#bench-summary", (e) => e.textContent), /^3 readers: 2 done, 1 failed, /);
  assert.ok(Date.now() - started < 30000);
  // The page stays usable: its own command runs.
  await p.command("version");
  assert.ok((await p.lines()).some((l) => /Firmware V/.test(l)));
  assert.deepEqual(p.errors, []);
});

test("a firmware update on two readers at once, verified by the version; one unplugged mid-transfer", async () => {
  const p = await openPage(browser, server.url, "?emulator=usb,com2");
  const image = Buffer.from((await p.emulator("sample-image 2048")).image, "hex");
  const file = path.join(scratch, "bench.bin");
  fs.writeFileSync(file, image);
  await p.bench("find");
  await p.benchEmulator(0, "unplug-after-frames 5");
  const asked = await p.bench("flash", [true], file);
  assert.equal(asked.length, 1, "one question for both readers");
  assert.match(asked[0].text, /USB \/dev\/hidraw-sim0\nRS232 COM2/);
  assert.match(asked[0].text, /V3\.00/);
  const rows = await p.benchRows();
  assert.equal(rows[1].state, "done", JSON.stringify(rows[1].lines));
  assert.equal(rows[1].lines.at(-1), "Verified: the reader reports 4700-01 Firmware V3.00");
  assert.equal((await p.benchEmulator(1, "state")).stored, image.toString("hex").toUpperCase());
  assert.match(rows[0].state, /^failed: /);
  assert.match(await p.page.$eval("#bench-summary", (e) => e.textContent), /^2 readers: 1 done, 1 failed, /);
  assert.equal(await p.page.$eval("#bench-stop", (b) => b.hidden), true);

  // A damaged image gets the update's error box and is sent to no reader.
  const damaged = path.join(scratch, "damaged.bin");
  fs.writeFileSync(damaged, image.subarray(0, 20));
  const refused = await p.bench("flash", [true], damaged);
  assert.equal(refused.length, 1);
  assert.match(refused[0].text, /is not firmware/);
  assert.deepEqual(p.errors, []);
});

test("Stop transfers, after its question, stops every reader's flash through its closing steps", async () => {
  const p = await openPage(browser, server.url, "?emulator=com1,com2");
  const image = Buffer.from((await p.emulator("sample-image 8192")).image, "hex");
  const file = path.join(scratch, "stop.bin");
  fs.writeFileSync(file, image);
  await p.bench("find");
  const [chooser] = await Promise.all([
    p.page.waitForFileChooser(),
    p.page.click('#bench button[data-bench="flash"]'),
  ]);
  await chooser.accept([file]);
  await p.page.waitForSelector("dialog[open]");
  await p.page.click("#question-ok");
  await p.page.waitForFunction(() => {
    const bars = [...document.querySelectorAll("#bench-rows progress")];
    return bars.length === 2 && bars.every((b) => b.value > 100);
  }, { polling: 20, timeout: 60000 });
  await p.page.click("#bench-stop");
  const asked = await p.finish([true]);
  assert.equal(asked.length, 1);
  const rows = await p.benchRows();
  assert.ok(rows.every((r) => r.state.startsWith("failed")), JSON.stringify(rows.map((r) => r.state)));
  for (const i of [0, 1])
    assert.notEqual((await p.benchEmulator(i, "state")).stored, image.toString("hex").toUpperCase());
  assert.match(await p.page.$eval("#bench-summary", (e) => e.textContent), /^2 readers: 0 done, 2 failed, /);
  assert.deepEqual(p.errors, []);
});
