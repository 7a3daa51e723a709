import { describe, expect, it, vi } from "vitest";
import { useState, type FormEvent, type ReactNode } from "react";
import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "./DialogFrame";

/** A page with a field of its own behind the dialog, and the button that opens the dialog. */
function Page({ children }: { children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const close = () => setOpen(false);
  return (
    <>
      <input aria-label="Page search" />
      <button type="button" onClick={() => setOpen(true)}>
        Open
      </button>
      {open && (
        <DialogFrame titleId="t" testId="dialog" onEscape={close}>
          <DialogHeader onClose={close}>
            <h2 id="t">Edit</h2>
          </DialogHeader>
          {children}
        </DialogFrame>
      )}
    </>
  );
}

const FORM = () => (
  <>
    <input aria-label="Name" />
    <input aria-label="Due" type="date" />
    <button type="button" disabled>
      Never reached
    </button>
    <button type="button">Save</button>
  </>
);

async function openWithKeyboard(ui: ReactNode) {
  const user = userEvent.setup();
  render(ui);
  screen.getByRole("button", { name: "Open" }).focus();
  await user.keyboard("{Enter}");
  return user;
}

const focused = () => document.activeElement;

describe("the dialog frame keeps the keyboard", () => {
  it("puts the focus in the first field, goes round with Tab and Shift+Tab, and stays labelled and modal", async () => {
    const user = await openWithKeyboard(<Page><FORM /></Page>);
    const dialog = screen.getByRole("dialog", { name: "Edit" });
    expect(dialog).toHaveAttribute("aria-modal", "true");
    expect(focused()).toBe(screen.getByLabelText("Name"));

    await user.tab();
    expect(focused()).toBe(screen.getByLabelText("Due"));
    await user.tab();
    expect(focused()).toBe(screen.getByRole("button", { name: "Save" }));
    await user.tab(); // the last goes round to the first: the header's close button
    expect(focused()).toBe(screen.getByRole("button", { name: "Close" }));
    await user.tab({ shift: true });
    expect(focused()).toBe(screen.getByRole("button", { name: "Save" }));
    // Shift+Tab as the web view reports it: the key unnamed, the code Tab.
    await user.tab();
    fireEvent.keyDown(focused()!, { key: "Unidentified", code: "Tab", shiftKey: true });
    expect(focused()).toBe(screen.getByRole("button", { name: "Save" }));
  });

  it.each([
    { name: "a field marked for it", body: <><input aria-label="First" /><input aria-label="Amount" data-autofocus /></>, wanted: "Amount" },
    { name: "the first button when there is no field", body: <button type="button">Delete</button>, wanted: "Close" },
    {
      name: "the first field shown, past a hidden one and an inert one",
      body: <><div hidden><input aria-label="Hidden" /></div><div inert><input aria-label="Inert" /></div><input aria-label="Shown" /></>,
      wanted: "Shown",
    },
  ])("opens on $name", async ({ body, wanted }) => {
    await openWithKeyboard(<Page>{body}</Page>);
    expect(focused()).toHaveAccessibleName(wanted);
  });

  it("closes on Escape and gives the focus back to what opened it", async () => {
    const user = await openWithKeyboard(<Page><FORM /></Page>);
    await user.tab();
    await user.tab();
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(focused()).toBe(screen.getByRole("button", { name: "Open" }));
  });

  it("leaves a date field's Escape to the field: the dialog stays open with what was typed", async () => {
    const user = await openWithKeyboard(<Page><FORM /></Page>);
    await user.type(screen.getByLabelText("Name"), "Rent");
    await user.click(screen.getByLabelText("Due"));
    await user.keyboard("{Escape}");
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(screen.getByLabelText("Name")).toHaveValue("Rent");

    await user.click(screen.getByLabelText("Name"));
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("takes the focus back from the page behind, and Tab goes on from a field that gave it up", async () => {
    const user = await openWithKeyboard(<Page><FORM /></Page>);
    screen.getByLabelText("Page search").focus();
    expect(focused()).toBe(screen.getByLabelText("Name"));

    // A date field that gives up the focus after a change leaves it on the page's body.
    screen.getByLabelText("Due").focus();
    screen.getByLabelText("Due").blur();
    expect(focused()).toBe(document.body);
    await user.tab();
    expect(focused()).toBe(screen.getByRole("button", { name: "Save" }));

    // Given up by the first of them, Shift+Tab goes round to the last. (A key event alone: the test
    // library's own Tab would move the focus itself where the dialog does not.)
    screen.getByRole("button", { name: "Close" }).focus();
    screen.getByRole("button", { name: "Close" }).blur();
    fireEvent.keyDown(document.body, { key: "Tab", shiftKey: true });
    expect(focused()).toBe(screen.getByRole("button", { name: "Save" }));
  });

  it("hands the keyboard back to the dialog below when one opened from it closes", async () => {
    function Inner() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            Delete
          </button>
          {open && (
            <DialogFrame titleId="c" testId="confirm" onEscape={() => setOpen(false)}>
              <h2 id="c">Sure?</h2>
              <button type="button">Yes</button>
            </DialogFrame>
          )}
        </>
      );
    }
    const outerEscape = vi.fn();
    const user = userEvent.setup();
    render(
      <DialogFrame titleId="o" testId="outer" onEscape={outerEscape}>
        <h2 id="o">Outer</h2>
        <Inner />
      </DialogFrame>,
    );
    expect(focused()).toHaveAccessibleName("Delete");
    await user.keyboard("{Enter}");
    expect(focused()).toHaveAccessibleName("Yes");
    await user.tab();
    expect(focused()).toHaveAccessibleName("Yes");

    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog", { name: "Sure?" })).toBeNull();
    expect(outerEscape).not.toHaveBeenCalled();
    expect(focused()).toHaveAccessibleName("Delete");
  });

  it("cancels a form from its footer without submitting it, by the mouse or by Enter", async () => {
    const submit = vi.fn((event: FormEvent) => event.preventDefault());
    const cancel = vi.fn();
    const user = userEvent.setup();
    render(
      <DialogFrame titleId="f" testId="form" onEscape={cancel}>
        <h2 id="f">Form</h2>
        <form onSubmit={submit}>
          <input aria-label="Name" />
          <DialogFooter look="filled" onCancel={cancel} cancelTestId="cancel">
            <DialogSaveButton look="filled" saving={false} testId="save">Save</DialogSaveButton>
          </DialogFooter>
        </form>
      </DialogFrame>,
    );
    await user.click(screen.getByTestId("cancel"));
    screen.getByTestId("cancel").focus();
    await user.keyboard("{Enter}");
    expect(cancel).toHaveBeenCalledTimes(2);
    expect(submit).not.toHaveBeenCalled();
    await user.click(screen.getByTestId("save"));
    expect(submit).toHaveBeenCalledTimes(1);
  });
});
