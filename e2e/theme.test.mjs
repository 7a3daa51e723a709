// The sidebar's theme switch: the classes the style sheet keys on, the stored choice, and a restart.
import assert from "node:assert/strict";
import { appTest } from "./lib/app.mjs";
import { clickText, closeWizard, eventually, snap, sql, texts } from "./lib/pages.mjs";

const SWITCH = "aside button[title^='Switch to']";

// The classes of the root element and of the body, which the style sheet selects on.
const themeClasses = (app) =>
  app.execute(`
    const pick = (el) => ["theme-dark", "theme-light", "dark"].filter((c) => el.classList.contains(c));
    return { html: pick(document.documentElement), body: pick(document.body) };`);

const CLASSES = {
  dark: { html: ["theme-dark", "dark"], body: ["theme-dark", "dark"] },
  light: { html: ["theme-light"], body: ["theme-light"] },
};

async function expectTheme(app, theme) {
  await eventually(`the ${theme} theme`, async () => {
    const now = await themeClasses(app);
    return JSON.stringify(now) === JSON.stringify(CLASSES[theme]);
  });
  const label = theme === "light" ? "Day Mode" : "Night Mode";
  assert.deepEqual(await texts(app, SWITCH), [label]);
  // The page really is drawn differently, not only labelled.
  const background = await app.execute("return getComputedStyle(document.querySelector('aside')).backgroundColor;");
  return background;
}

async function switchTheme(app, to) {
  await clickText(app, SWITCH, to === "light" ? "Night Mode" : "Day Mode");
  await expectTheme(app, to);
  await eventually(`the stored theme ${to}`, async () => sql(app.dbPath, "SELECT theme FROM app_settings")[0].theme === to);
}

appTest("the theme switch changes the page's classes and both themes survive a restart", { timeout: 240000 }, async (app) => {
  await closeWizard(app);
  const darkBackground = await expectTheme(app, "dark");
  await snap(app, "theme-dark");

  await switchTheme(app, "light");
  const lightBackground = await expectTheme(app, "light");
  assert.notEqual(lightBackground, darkBackground);
  assert.equal((await app.invoke("get_app_settings")).theme, "light");
  await snap(app, "theme-light");

  await app.restart();
  await closeWizard(app);
  await expectTheme(app, "light");

  // Back to dark: the stored choice and the page's own copy both follow, so dark survives a restart too.
  await switchTheme(app, "dark");
  await app.restart();
  await closeWizard(app);
  assert.equal(await expectTheme(app, "dark"), darkBackground);
});
