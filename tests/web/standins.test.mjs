// The product's core module (mv4700-core) and the page's transports against
// stand-ins of the browser's device APIs: navigator.hid backed by the
// emulator's USB reader model, navigator.serial over a WebSocket bridge to
// mv4700-sim's pseudo-terminal at wire time.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { execFileSync } from "node:child_process";
import { hidStandIn } from "./hid_standin.mjs";
import { serialStandIn } from "./serial_standin.mjs";
import { launchBrowser, openPage, serveSite } from "./page_rig.mjs";

let browser, server, scratch;
before(async () => {
  server = await serveSite();
  browser = await launchBrowser();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), "mv4700-standin-"));
});
after(async () => {
  await browser?.close();
  await server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

test("over the WebHID stand-in: identify, write, read, version, and a flash through the loader's re-enumeration", async () => {
  const p = await openPage(browser, server.url, "", { prepare: hidStandIn, standIn: true });
  const reader = (request) => p.page.evaluate((r) => window.hidStandIn.ask(r), request);
  await p.type("prefix", "USB1");
  await p.command("write");
  assert.equal((await p.lines()).at(-1), "Programming settings to TQ-4700 USB OK!");
  await p.type("prefix", "");
  await p.command("read");
  assert.equal(await p.field("prefix"), "USB1");
  await p.command("version");
  assert.ok((await p.lines()).some((l) => /Firmware V/.test(l)));

  const image = Buffer.from((await reader("sample-image 2048")).image, "hex");
  const file = path.join(scratch, "fw.bin");
  fs.writeFileSync(file, image);
  await p.withFile("firmware", file, [true]);
  const lines = await p.lines();
  assert.ok(lines.includes("Waiting for TQ-4700 USB reconnect ..."), lines.join("\n"));
  assert.match(lines.at(-1), /firmware update finished/);
  assert.equal((await reader("state")).stored, image.toString("hex").toUpperCase());

  // Unplugged mid-transfer: one failure line, and the page goes on.
  await reader("unplug-after-frames 3");
  await p.withFile("firmware", file, [true]);
  assert.equal((await p.lines()).at(-1), "Write error!");
  await reader("replug");
  assert.deepEqual(p.errors, []);
});

test("a reader whose reports the browser withholds (a keyboard collection) is named, and not used", async () => {
  const p = await openPage(browser, server.url, "", { prepare: hidStandIn, args: [true], standIn: true });
  const notice = await p.page.$eval("#notice", (n) => (n.hidden ? "" : n.textContent));
  assert.match(notice, /collection of their own/);
  await p.command("version");
  assert.ok((await p.lines()).includes("No TQ-4700 connected on USB port! "), (await p.lines()).join("\n"));
});

test("over the WebSerial stand-in to mv4700-sim at wire time: write, read, version and a flash", async (t) => {
  const { startBridge, simPath } = await import("./serial_bridge.mjs");
  if (!fs.existsSync(simPath)) {
    t.skip(`no ${simPath}: build the default tree first`);
    return;
  }
  const bridge = await startBridge(["--baud", "19200"]);
  try {
    const p = await openPage(browser, server.url, "", {
      prepare: serialStandIn, args: [bridge.url], standIn: true,
    });
    await p.type("prefix", "COM");
    await p.select("baud", "19200");
    await p.command("write");
    assert.match((await p.lines()).at(-1), /^Programming settings to TQ-4700 .*OK!$/);
    assert.ok(bridge.opens.includes(19200), `opened at ${bridge.opens}`);
    await p.type("prefix", "");
    await p.command("read");
    assert.equal(await p.field("prefix"), "COM");
    await p.command("version");
    assert.ok((await p.lines()).some((l) => /Firmware V/.test(l)), (await p.lines()).join("\n"));

    const file = path.join(scratch, "serial.bin");
    execFileSync(simPath, ["--make-image", file, "--length", "2048"]);
    await p.withFile("firmware", file, [true]);
    assert.equal((await p.lines()).at(-1), "4700-01 firmware update Finished!");

    // The adapter pulled mid-flash: the transfer ends with its failure line
    // and the page goes on.
    await p.startFlash(file, 200);
    bridge.control("hangup");
    await p.finish();
    assert.match((await p.lines()).at(-1), /Receive device ACK timeout, Flash abort!$/);
    await p.command("version");
    assert.match((await p.lines())[0], /^Searching TQ-4700/);
    assert.deepEqual(p.errors, []);
  } finally {
    await bridge.close();
  }
});

test("All readers in the product's module: a USB reader and a serial one at once, each through its own transport", async (t) => {
  const { startBridge, simPath } = await import("./serial_bridge.mjs");
  if (!fs.existsSync(simPath)) {
    t.skip(`no ${simPath}: build the default tree first`);
    return;
  }
  const bridge = await startBridge(["--baud", "19200"]);
  try {
    const both = `(${hidStandIn})(); (${serialStandIn})(${JSON.stringify(bridge.url)});`;
    const p = await openPage(browser, server.url, "", { prepare: both, standIn: true });
    await p.bench("find");
    const found = await p.benchRows();
    assert.deepEqual(found.map((r) => [r.link, r.port, r.state]), [["USB", found[0].port, "waiting"], ["RS232", "COM1", "waiting"]]);
    await p.type("prefix", "BOTH");
    await p.bench("write");
    const rows = await p.benchRows();
    assert.deepEqual(rows.map((r) => r.state), ["done", "done"], JSON.stringify(rows));
    assert.match(rows[1].lines.join("\n"), /Baud: 19200/);
    assert.match(await p.page.$eval("#bench-summary", (e) => e.textContent), /^2 readers: 2 done, 0 failed, /);
    assert.deepEqual(await p.lines(), [], "the page's own status box heard nothing");
    assert.deepEqual(p.errors, []);
  } finally {
    await bridge.close();
  }
});
