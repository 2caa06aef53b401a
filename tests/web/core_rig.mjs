// Loads the page's core wrapper (bundled from web/src/core.ts by
// scripts/web.sh) over an emulator module, recording what the core says.
import { fileURLToPath } from "node:url";

export const root = fileURLToPath(new URL("../..", import.meta.url));
export const site = `${root}build/web/site`;
const { Core } = await import(`${root}build/web/test/core.mjs`);

export async function loadCore(factory, mode) {
  const rig = { lines: [], open: "", colors: [], questions: [], progress: [], answers: [] };
  rig.answer = async (ok) => rig.answers.push(ok);
  const onEvent = (e) => {
    if (e.kind === "line") {
      rig.lines.push(rig.open + e.text);
      rig.open = "";
    } else if (e.kind === "open") {
      rig.open += e.text;
    } else if (e.kind === "color") {
      rig.colors.push(e.text);
    } else if (e.kind === "progress") {
      rig.progress.push([e.sent, e.total]);
    }
  };
  const ask = async (q) => {
    rig.questions.push(q);
    return rig.answers.length ? rig.answers.shift() : true;
  };
  rig.core = await Core.load(factory, mode, onEvent, ask);
  return rig;
}
