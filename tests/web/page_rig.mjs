// The page in headless Chromium (Debian's, driven by puppeteer-core), served
// from build/web/site by a small static server on 127.0.0.1, with helpers
// that use the page's own controls as an operator would.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { site } from "./core_rig.mjs";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
};

// Serves `dir` on 127.0.0.1 at a free port; counts the bytes it sent.
export async function serveSite(dir = site) {
  const served = { bytes: 0 };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/$/, "/index.html");
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    const body = fs.readFileSync(file);
    served.bytes += body.length;
    res.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    served,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

export function launchBrowser() {
  const root = process.getuid?.() === 0;
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/lib/chromium/chromium",
    headless: true,
    args: [...(root ? ["--no-sandbox"] : []), "--disable-dev-shm-usage", "--disable-gpu"],
  });
}

// Opens the page at `query` and waits until its core is ready. `prepare`
// runs in the page before its own scripts (a stand-in for a browser API).
// A stand-in that loads a module of its own passes `standIn`: the page's
// content security policy is lifted for it.
export async function openPage(browser, url, query = "", { width = 1000, prepare, args, standIn } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height: 900 });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
  });
  if (standIn) await page.setBypassCSP(true);
  if (prepare) await page.evaluateOnNewDocument(prepare, ...(args ?? []));
  await page.goto(url + query);
  await page.waitForSelector("body[data-ready]", { timeout: 20000 });
  return new PageDriver(page, errors);
}

export class PageDriver {
  constructor(page, errors) {
    this.page = page;
    this.errors = errors;
  }

  // Clicks a command button and waits until the command is done, answering
  // its questions with `answers` in turn; returns the questions asked.
  async command(action, answers = []) {
    const asked = [];
    await this.page.click(`nav button[data-action="${action}"]`);
    await this.finish(answers, asked);
    return asked;
  }

  async finish(answers = [], asked = []) {
    const page = this.page;
    for (;;) {
      const state = await page.waitForFunction(
        () =>
          document.querySelector("dialog[open]") ? "question" :
          document.body.hasAttribute("aria-busy") || window.mv4700.core.busy ? false : "idle",
        { timeout: 120000, polling: 20 },
      );
      if ((await state.jsonValue()) === "idle") return asked;
      asked.push(await page.$eval("dialog[open]", (d) => ({
        title: d.querySelector("h2").textContent,
        text: d.querySelector("p").textContent,
      })));
      const ok = answers.length ? answers.shift() : true;
      await page.click(ok ? "#question-ok" : "#question-cancel");
    }
  }

  lines() {
    return this.page.$$eval("#status .line", (lines) => lines.map((l) => l.textContent));
  }

  // The colour of each line's first piece, as the page shows it.
  lineColors() {
    return this.page.$$eval("#status .line", (lines) =>
      lines.map((l) => getComputedStyle(l.firstElementChild ?? l).color));
  }

  field(key) {
    return this.page.$eval(`#field-${key}`, (c) => (c.type === "checkbox" ? c.checked : c.value));
  }

  async type(key, text) {
    await this.page.click(`#field-${key}`, { clickCount: 3 });
    await this.page.keyboard.press("Backspace");
    await this.page.type(`#field-${key}`, text);
  }

  select(key, value) {
    return this.page.select(`#field-${key}`, value);
  }

  // Picks `file` in the file chooser that `action` opens, then finishes it.
  async withFile(action, file, answers = []) {
    const [chooser] = await Promise.all([
      this.page.waitForFileChooser(),
      this.page.click(`nav button[data-action="${action}"]`),
    ]);
    await chooser.accept([file]);
    return this.finish(answers);
  }

  // Starts a firmware update of `file`, answers its question with OK, and
  // returns once `bytes` of it are sent (the command still running).
  async startFlash(file, bytes) {
    const [chooser] = await Promise.all([
      this.page.waitForFileChooser(),
      this.page.click('nav button[data-action="firmware"]'),
    ]);
    await chooser.accept([file]);
    await this.page.waitForSelector("dialog[open]");
    await this.page.click("#question-ok");
    await this.page.waitForFunction((n) => document.getElementById("progress").value > n,
      { polling: 20, timeout: 120000 }, bytes);
  }

  // Clicks a command of the "All readers" table (picking `file` when it
  // opens the file chooser) and waits until it is done; returns the questions.
  async bench(action, answers = [], file = null) {
    const click = this.page.click(`#bench button[data-bench="${action}"]`);
    if (file) {
      const [chooser] = await Promise.all([this.page.waitForFileChooser(), click]);
      await chooser.accept([file]);
    } else {
      await click;
    }
    return this.finish(answers);
  }

  // The table's rows: each cell's text by column, and the reader's lines.
  benchRows() {
    return this.page.$$eval("#bench-rows tr", (trs) =>
      trs.map((tr) => {
        const row = {};
        for (const td of tr.querySelectorAll("td")) row[td.dataset.column] = td.textContent;
        row.lines = tr.querySelector("pre").textContent.split("\n").filter(Boolean);
        return row;
      }));
  }

  benchEmulator(index, request) {
    return this.page.evaluate((i, r) => window.mv4700.bench.emulator(i, r), index, request);
  }

  emulator(request) {
    return this.page.evaluate((r) => window.mv4700.core.emulator(r), request);
  }
}
