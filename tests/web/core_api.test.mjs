// The page's API against the emulator compiled with the core: every command
// through the same wrapper the page uses, with the lines the window prints.
// Run: node --no-experimental-fetch --test tests/web/core_api.test.mjs
// (scripts/web.sh --build first).
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { test } from "node:test";
import { site, loadCore } from "./core_rig.mjs";

const require = createRequire(import.meta.url);
const factory = require(`${site}/mv4700-emulated.js`);

const USB = 1;
const COM1 = 2;

for (const [name, mode] of [["USB", USB], ["COM1", COM1]]) {
  test(`write, read back, version and reset on the emulated reader on ${name}`, async () => {
    const rig = await loadCore(factory, mode);
    const { core } = rig;
    assert.equal(core.setField(0, "AB"), true);
    assert.equal(core.setField(4, "<TAB>"), true);
    assert.equal(core.setField(6, "0"), true);
    assert.equal(await core.command("write_settings"), 0);
    assert.match(rig.lines.at(-1), /^Programming settings to TQ-4700 .* OK!$/);

    // Fresh fields, then read back: the reader holds what was written.
    await rig.answer(true);
    assert.equal(await core.command("clear_fields"), 0);
    assert.equal(core.fields()[0].text, "");
    assert.equal(await core.command("read_settings"), 0);
    const fields = core.fields();
    assert.equal(fields[0].text, "AB");
    assert.equal(fields[4].text, "<TAB>");
    assert.equal(fields[6].value, 0);

    assert.equal(await core.command("read_version"), 0);
    assert.ok(rig.lines.some((l) => /Firmware V/.test(l)), rig.lines.join("\n"));
    assert.ok(rig.colors.includes("#000080"), "the version block is dark blue");

    // The reset asks first; Cancel sends nothing.
    const before = core.emulator("state").sentBytes;
    await rig.answer(false);
    assert.equal(await core.command("reset"), 5);
    assert.equal(core.emulator("state").sentBytes, before);
    await rig.answer(true);
    assert.equal(await core.command("reset"), 0);
    assert.equal(await core.command("read_settings"), 0);
    assert.equal(core.fields()[0].text, "");
  });
}

test("the fields refuse what the window refuses", async () => {
  const { core } = await loadCore(factory, USB);
  const cases = [
    [0, "1234567", true],
    [0, "12345678", false], // beyond the limit of seven
    [3, "Ω", false], // beyond Latin-1
    [3, "é", true],
    [1, "17", false], // not in the list
    [1, "16", true],
    [7, "115200", true],
    [7, "4800", false],
    [8, "1", true],
    [8, "yes", false],
  ];
  for (const [index, text, accepted] of cases) {
    assert.equal(core.setField(index, text), accepted, `field ${index} <- ${text}`);
  }
  assert.equal(core.fields()[7].text, "115200");
});

test("a settings file saved and opened again gives the same fields; a damaged one is refused", async () => {
  const rig = await loadCore(factory, USB);
  const { core } = rig;
  core.setField(0, "PRE");
  core.setField(7, "57600");
  const saved = await core.saveSettings("bench.mvs");
  assert.equal(saved.outcome, 0);
  assert.ok(saved.bytes && saved.bytes.length > 0);
  assert.match(rig.lines.at(-1), /^Settings saved ok to : bench\.mvs$/);

  const fresh = await loadCore(factory, USB);
  assert.equal(await fresh.core.openSettings("bench.mvs", saved.bytes), 0);
  assert.equal(fresh.core.fields()[0].text, "PRE");
  assert.equal(fresh.core.fields()[7].text, "57600");

  fresh.questions.length = 0;
  const damaged = new TextEncoder().encode("not a settings file\r\n");
  assert.equal(await fresh.core.openSettings("bad.mvs", damaged), 3);
  assert.equal(fresh.questions.length, 1, "one error box");
  assert.equal(fresh.core.fields()[0].text, "PRE", "the fields keep what they held");
});
