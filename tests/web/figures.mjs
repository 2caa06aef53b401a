// The page's figures for the README (medians of a few runs, same machine):
// load to ready and the bytes sent (gzipped), a 32767-byte flash over the
// WebSerial stand-in against mv4700 on the same emulator, and the page's
// processor time during that flash; also the README's screenshot.
//   node --no-experimental-fetch tests/web/figures.mjs [SCREENSHOT.png]
//   node --no-experimental-fetch tests/web/figures.mjs --screenshot SCREENSHOT.png
// Needs scripts/web.sh --build and the default tree's mv4700 and mv4700-sim.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { root, site } from "./core_rig.mjs";
import { launchBrowser, openPage, serveSite } from "./page_rig.mjs";
import { simPath, startBridge } from "./serial_bridge.mjs";
import { serialStandIn } from "./serial_standin.mjs";

const cli = process.env.MV4700 ?? `${root}build/default/cli/mv4700`;
const runs = Number(process.env.RUNS ?? 3);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "mv4700-figures-"));
const server = await serveSite();
const browser = await launchBrowser();
const shotOnly = process.argv[2] === "--screenshot";
const shot = shotOnly ? process.argv[3] : process.argv[2];
if (!shotOnly) await measure();

async function measure() {
  // Load to ready, over the product's module.
  const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 9 }).length;
  const shipped = ["index.html", "style.css", "app.js", "mv4700-core.js", "mv4700-core.wasm"];
  const loads = [];
  for (let i = 0; i < runs + 2; ++i) {
    const page = await browser.newPage();
    const start = performance.now();
    await page.goto(server.url);
    await page.waitForSelector("body[data-ready]");
    loads.push(performance.now() - start);
    await page.close();
  }
  console.log(`load to ready: ${median(loads).toFixed(0)} ms (median of ${loads.length})`);
  for (const f of shipped) console.log(`  ${f}: ${fs.statSync(path.join(site, f)).size} bytes, ${gz(f)} gzipped`);
  console.log(`  total gzipped: ${shipped.reduce((s, f) => s + gz(f), 0)} bytes`);

  // A 32767-byte flash at 57600: the page over the stand-in, then mv4700.
  const image = path.join(scratch, "full.bin");
  execFileSync(simPath, ["--make-image", image, "--length", "32767"]);
  const pageTimes = [], cpuTimes = [], cliTimes = [];
  for (let i = 0; i < runs; ++i) {
    const bridge = await startBridge(["--baud", "57600"]);
    const p = await openPage(browser, server.url, "", { prepare: serialStandIn, args: [bridge.url], standIn: true });
    const cdp = await p.page.createCDPSession();
    await cdp.send("Performance.enable");
    const cpu = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
    const [chooser] = await Promise.all([p.page.waitForFileChooser(), p.page.click('nav button[data-action="firmware"]')]);
    await chooser.accept([image]);
    await p.page.waitForSelector("dialog[open]");
    const cpu0 = await cpu();
    const start = performance.now();
    await p.page.click("#question-ok");
    await p.finish();
    pageTimes.push(performance.now() - start);
    cpuTimes.push((await cpu()) - cpu0);
    if (i === 0) console.log((await p.lines()).slice(-3).join("\n"));
    await p.page.close();
    await bridge.close();
  }
  for (let i = 0; i < runs; ++i) {
    const bridge = await startBridge(["--baud", "57600"]);
    const port = fs.realpathSync(bridge.ptyPath);
    const start = performance.now();
    const r = spawnSync(cli, ["--serial", port, "--yes", "flash", image], { encoding: "utf8" });
    cliTimes.push(performance.now() - start);
    if (i === 0) console.log(`mv4700 exit ${r.status}: ${r.stderr.trim().split("\n").slice(-2).join(" / ")}`);
    await bridge.close();
  }
  console.log(`flash 32767 bytes, page over the WebSerial stand-in: ${(median(pageTimes) / 1000).toFixed(2)} s`);
  console.log(`flash 32767 bytes, mv4700 --serial on the same emulator: ${(median(cliTimes) / 1000).toFixed(2)} s`);
  console.log(`  ratio ${(median(pageTimes) / median(cliTimes)).toFixed(2)}`);
  console.log(`page processor time during the flash: ${median(cpuTimes).toFixed(2)} s`);
}

if (shot) {
  const p = await openPage(browser, server.url, "?emulator=usb", { width: 1100 });
  await p.type("prefix", "ID:");
  await p.select("delimiter", "<TAB>");
  await p.command("version");
  await p.page.screenshot({ path: shot, fullPage: true });
  console.log(`screenshot: ${shot}`);
}
await browser.close();
await server.close();
fs.rmSync(scratch, { recursive: true, force: true });
