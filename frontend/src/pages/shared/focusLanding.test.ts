import { afterEach, describe, expect, it } from "vitest";
import { landFocus, trailOf } from "./focusLanding";

// A page with its heading, a list of two cards that takes the focus, and a dialog with a field; each
// case removes the focused control (and maybe more) and lands the focus from where it was.
function page(): void {
  document.body.innerHTML = `
    <div id="layout">
      <main>
        <h1 id="heading">Bills &amp; Reminders</h1>
        <section id="section">
          <div id="list" tabindex="-1" aria-label="Upcoming Dues">
            <div id="card-1"><button id="pay-1">Mark as Paid</button></div>
            <div id="card-2"><button id="pay-2">Mark as Paid</button></div>
          </div>
        </section>
      </main>
      <div role="dialog" aria-modal="true" id="dialog">
        <button id="close">Close</button>
        <input id="field" />
        <div id="footer"><button id="back">Back</button></div>
      </div>
    </div>`;
}

const byId = (id: string) => document.getElementById(id)!;

afterEach(() => {
  document.body.innerHTML = "";
});

describe("a focus whose control went away", () => {
  it.each([
    { name: "inside a dialog: its first field", focused: "back", remove: ["back"], lands: "field" },
    { name: "a card leaving its list: the list", focused: "pay-1", remove: ["card-1"], lands: "list" },
    { name: "the list gone with its last card: the page's heading", focused: "pay-1", remove: ["list"], lands: "heading" },
    { name: "a dialog that closed with nothing to go back to: the page's heading", focused: "field", remove: ["dialog"], lands: "heading" },
  ])("lands $name", ({ focused, remove, lands }) => {
    page();
    byId(focused).focus();
    const trail = trailOf(document.activeElement);
    for (const id of remove) byId(id).remove();
    expect(document.activeElement).toBe(document.body);
    expect(landFocus(trail)).toBe(byId(lands));
    expect(byId(lands)).toHaveFocus();
  });

  it("stays put where nothing of its place is shown (the layout under the lock screen)", () => {
    page();
    byId("pay-1").focus();
    const trail = trailOf(document.activeElement);
    byId("card-1").remove();
    byId("layout").setAttribute("inert", "");
    expect(landFocus(trail)).toBeNull();
    expect(document.activeElement).toBe(document.body);
  });

  it("goes back to the control itself while it is still shown", () => {
    page();
    const trail = trailOf(byId("pay-2"));
    expect(landFocus(trail)).toBe(byId("pay-2"));
  });
});
