// The harness's screenshots come back from a page where nothing changes (see App.screenshot).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { appTest } from "./lib/app.mjs";
import { closeWizard } from "./lib/pages.mjs";

// Left to itself the driver's screenshot of a page that has not changed for some seconds (about 8 here)
// waits for the page's next change, that is forever; so pictures are taken for a stretch of time longer
// than that, not for a number of them.
appTest("screenshots keep coming back from a page where nothing changes, and leave it as it was", { timeout: 240000 }, async (app) => {
  await closeWizard(app);
  const idleSince = Date.now();
  let taken = 0;
  while (Date.now() - idleSince < 20000) {
    const file = await app.screenshot(`harness idle ${taken}`, 20000);
    assert.equal(readFileSync(file).subarray(1, 4).toString(), "PNG", `picture ${taken}`);
    taken += 1;
  }
  const left = "return [typeof window.__e2eKeepPainting, document.documentElement.lastElementChild.tagName];";
  assert.deepEqual(await app.execute(left), ["undefined", "BODY"]);
});
