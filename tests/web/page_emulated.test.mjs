// The page in headless Chromium against the emulator compiled into its core
// module: every command through the page's own controls (fields typed,
// buttons clicked, questions answered, status lines read from the page).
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
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), "mv4700-page-"));
});
after(async () => {
  await browser?.close();
  await server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

const bytesOf = (hex) => Buffer.from(hex, "hex");

for (const where of ["usb", "serial"]) {
  test(`the settings commands through the page on the emulated reader (${where})`, async () => {
    const p = await openPage(browser, server.url, `?emulator=${where}`);
    await p.type("prefix", "ABCDEFGHIJ");
    assert.equal(await p.field("prefix"), "ABCDEFG", "the box stops at seven characters");
    await p.select("delimiter", "<TAB>");
    await p.select("baud", "19200");
    await p.page.click("#field-buzzer");
    await p.command("write");
    assert.match((await p.lines()).at(-1), /^Programming settings to TQ-4700 .*OK!$/);

    const asked = await p.command("clear", [true]);
    assert.equal(asked.length, 1);
    assert.equal(await p.field("prefix"), "");
    await p.command("read");
    assert.equal(await p.field("prefix"), "ABCDEFG");
    assert.equal(await p.field("delimiter"), "<TAB>");
    assert.equal(await p.field("buzzer"), false);
    assert.equal(await p.field("baud"), where === "usb" ? "19200" : "19200");

    await p.command("version");
    const lines = await p.lines();
    const colors = await p.lineColors();
    const at = lines.findIndex((l) => /Firmware V/.test(l));
    assert.ok(at >= 0, lines.join("\n"));
    assert.equal(colors[at], "rgb(0, 0, 128)", "the version in dark blue");
    assert.equal(colors[0], "rgb(0, 64, 0)", "the other lines in dark green");

    // The reset asks first: Cancel sends nothing, OK resets.
    const sent = (await p.emulator("state")).sentBytes;
    const question = await p.command("reset", [false]);
    assert.equal(question.length, 1);
    assert.equal((await p.emulator("state")).sentBytes, sent);
    await p.command("reset", [true]);
    await p.command("read");
    assert.equal(await p.field("prefix"), "");
    assert.deepEqual(p.errors, []);
  });
}

test("a settings file saved from the page opens again; a damaged one is refused", async () => {
  const p = await openPage(browser, server.url, "?emulator=usb", {
    prepare: () => { window.showSaveFilePicker = undefined; },
  });
  const cdp = await p.page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: scratch });
  await p.type("postfix", "XY");
  await p.select("count", "8");
  await p.command("save");
  const saved = path.join(scratch, "settings.mvs");
  for (let i = 0; i < 100 && !fs.existsSync(saved); ++i) await new Promise((r) => setTimeout(r, 50));
  assert.match((await p.lines()).at(-1), /^Settings saved ok to : settings\.mvs$/);

  const q = await openPage(browser, server.url, "?emulator=usb");
  await q.withFile("open", saved);
  assert.equal(await q.field("postfix"), "XY");
  assert.equal(await q.field("count"), "8");

  const damaged = path.join(scratch, "damaged.mvs");
  fs.writeFileSync(damaged, "[Mirevantis]\r\nnot the layout\r\n");
  const asked = await q.withFile("open", damaged);
  assert.equal(asked.length, 1, "one error box");
  assert.equal(asked[0].title, "Error");
  assert.equal(await q.field("postfix"), "XY", "the fields keep what they held");
  await q.command("version");
  assert.ok((await q.lines()).some((l) => /Firmware V/.test(l)), "the page stays usable");
});

test("a firmware update from a .bin with progress; a damaged image and an unplug mid-flash", async () => {
  const p = await openPage(browser, server.url, "?emulator=usb");
  const image = bytesOf((await p.emulator("sample-image 4096")).image);
  const good = path.join(scratch, "good.bin");
  fs.writeFileSync(good, image);
  await p.page.evaluate(() => {
    window.progressSeen = 0;
    new MutationObserver(() => {
      window.progressSeen = Math.max(window.progressSeen, document.getElementById("progress").value);
    }).observe(document.getElementById("progress"), { attributes: true });
  });
  const asked = await p.withFile("firmware", good, [true]);
  assert.equal(asked.length, 1, "the update asks first");
  assert.match(asked[0].text, /V3\.00/);
  assert.match((await p.lines()).at(-1), /firmware update finished/);
  const state = await p.emulator("state");
  assert.equal(state.stored, image.toString("hex").toUpperCase(), "the reader holds the image");
  assert.ok((await p.page.evaluate(() => window.progressSeen)) > 0, "the progress bar moved");

  // A damaged image: the check refuses it and nothing is sent.
  const damaged = path.join(scratch, "damaged.bin");
  fs.writeFileSync(damaged, image.subarray(0, 20));
  const sent = (await p.emulator("state")).sentBytes;
  const refused = await p.withFile("firmware", damaged, [true]);
  assert.equal(refused.length, 1);
  assert.match(refused[0].text, /^File: damaged\.bin is not firmware/);
  assert.equal((await p.emulator("state")).sentBytes, sent);

  // Unplugged after a few frames: the transfer fails with its line, and once
  // plugged in again the reader answers the page.
  await p.emulator("unplug-after-frames 5");
  await p.withFile("firmware", good, [true, true, true]);
  const lines = await p.lines();
  assert.equal(lines.at(-1), "Write error!");
  assert.ok(!lines.some((l) => /finished/.test(l)), lines.join("\n"));
  // The page stays usable: the next command runs and reports.
  await p.emulator("replug");
  await p.command("version");
  assert.match((await p.lines())[0], /^Searching TQ-4700/);
  assert.deepEqual(p.errors, []);
});

test("test mode: locked menus, the Testing label, and what the reader types", async () => {
  const p = await openPage(browser, server.url, "?emulator=usb");
  await p.command("start-test");
  assert.equal(await p.page.$eval("#testing", (e) => e.hidden), false);
  assert.equal(await p.page.$eval('button[data-action="write"]', (b) => b.disabled), true);
  const typed = (await p.emulator("touch")).typed;
  assert.ok(typed.length > 0);
  await p.page.focus("#status");
  await p.page.keyboard.type(typed.replace(/\r?\n|\r/g, ""));
  await p.page.waitForFunction((t) => document.getElementById("status").textContent.includes(t), {}, typed.slice(0, 8));
  await p.command("end-test");
  assert.equal(await p.page.$eval("#testing", (e) => e.hidden), true);
  assert.equal(await p.page.$eval('button[data-action="write"]', (b) => b.disabled), false);
});

test("test mode on COM1: what the reader sends is shown as it arrives", async () => {
  const p = await openPage(browser, server.url, "?emulator=serial");
  await p.command("start-test");
  await p.emulator("touch");
  await p.page.waitForFunction(() => /2C00000A1B3D4E01/.test(document.getElementById("status").textContent),
    { timeout: 10000 });
  await p.command("end-test");
  assert.deepEqual(p.errors, []);
});

test("Stop ends a firmware transfer through its closing steps", async () => {
  const p = await openPage(browser, server.url, "?emulator=serial");
  const image = bytesOf((await p.emulator("sample-image 8192")).image);
  const file = path.join(scratch, "stop.bin");
  fs.writeFileSync(file, image);
  await p.startFlash(file, 100);
  await p.page.click("#stop");
  await p.finish();
  const lines = await p.lines();
  assert.ok(!lines.some((l) => /Finished/.test(l)), lines.join("\n"));
  assert.notEqual((await p.emulator("state")).stored, image.toString("hex").toUpperCase());
  assert.deepEqual(p.errors, []);
});

test("a browser without WebHID or WebSerial is told which browsers have them", async () => {
  const p = await openPage(browser, server.url, "", {
    prepare: () => {
      for (const api of ["hid", "serial"]) delete Navigator.prototype[api];
    },
  });
  const notice = await p.page.$eval("#notice", (n) => (n.hidden ? "" : n.textContent));
  assert.match(notice, /no WebHID and no WebSerial/);
  assert.match(notice, /Chrome.*Edge.*Opera/);
  // The product's module loads under the page's content security policy.
  assert.deepEqual(p.errors, []);
  assert.equal(await p.page.evaluate(() => window.mv4700.ready), true);
});

test("the page reads at 400 px: nothing wider than the window, every control labelled", async () => {
  const p = await openPage(browser, server.url, "?emulator=usb", { width: 400 });
  const overflow = await p.page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(overflow <= 400, `the page is ${overflow} px wide`);
  const unlabelled = await p.page.$$eval("input:not([type=file]), select", (cs) =>
    cs.filter((c) => !c.labels || c.labels.length === 0).map((c) => c.id));
  assert.deepEqual(unlabelled, []);
  // Keyboard: Tab reaches the first command button from the top.
  const names = [];
  for (let i = 0; i < 4; ++i) {
    await p.page.keyboard.press("Tab");
    names.push(await p.page.evaluate(() => document.activeElement?.textContent ?? ""));
  }
  assert.ok(names.includes("Open file"), names.join(" | "));
  // The release notes: one information box, from the core.
  await p.page.keyboard.press("Escape");
  const notes = await p.command("notes");
  assert.equal(notes.length, 1);
  assert.match(notes[0].text, /\S/);
});
