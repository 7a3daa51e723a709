import { describe, expect, it } from "vitest";
import { useState } from "react";
import { fireEvent, render, screen } from "@testing-library/react";
import { pickedDateHandlers } from "./pickedDate";

function DueDate() {
  const [due, setDue] = useState("2026-01-17");
  return <input aria-label="Due" type="date" value={due} {...pickedDateHandlers(setDue)} />;
}

describe("a date field", () => {
  it("keeps the focus while a date is typed, and gives it up once one is picked", () => {
    render(<DueDate />);
    const field = screen.getByLabelText("Due");
    field.focus();
    fireEvent.pointerDown(field);
    fireEvent.change(field, { target: { value: "2026-03-01" } });
    expect(field).toHaveValue("2026-03-01");
    expect(field).not.toHaveFocus();

    field.focus();
    fireEvent.keyDown(field, { key: "0" });
    fireEvent.change(field, { target: { value: "2027-03-15" } });
    expect(field).toHaveValue("2027-03-15");
    expect(field).toHaveFocus();

    // Typed into before, then picked from the calendar: the pick still closes it.
    fireEvent.pointerDown(field);
    fireEvent.change(field, { target: { value: "2027-04-01" } });
    expect(field).toHaveValue("2027-04-01");
    expect(field).not.toHaveFocus();
  });
});
