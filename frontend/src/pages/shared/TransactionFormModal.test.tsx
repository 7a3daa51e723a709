import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { setDateFormat, todayIso } from "../../format";
import { useAppStore } from "../../store";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { resetStore } from "../../test/testStore";
import { TransactionFormModal, type TransactionFormModalProps } from "./TransactionFormModal";
import { makeAccount, makeCategory, makeTransaction } from "../../test/records";


const ACCOUNTS = [makeAccount(1, { name: "Old card", is_archived: 1 }), makeAccount(2, { name: "Salary" }), makeAccount(3, { name: "Wallet", currency: "USD" })];
const CATEGORIES = [makeCategory(7, { name: "Food" }), makeCategory(8, { name: "Snacks", parent_id: 7 }), makeCategory(9, { name: "Pay", kind: "income" })];
const STORED = makeTransaction(41, {
  account_id: 1,
  category_id: 7,
  amount: 250.5,
  payment_type: "wallet",
  txn_date: "2025-12-24 18:30:00",
  note: "Headphones",
  tags: ["tech"],
});

let bridge: FakeBridge;

function renderForm(props: Partial<TransactionFormModalProps> = {}) {
  const order: string[] = [];
  const onClose = vi.fn(() => void order.push("close"));
  const onSaved = vi.fn(() => void order.push("saved"));
  render(<TransactionFormModal isOpen {...props} onClose={onClose} onSaved={onSaved} />);
  return { onClose, onSaved, order };
}

async function submit() {
  await act(async () => {
    fireEvent.submit(screen.getByTestId("txn-form-body"));
    await flush();
  });
}

const sentPayloads = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);

beforeEach(() => {
  localStorage.clear();
  bridge = installFakeBridge({ get_accounts: ACCOUNTS, get_categories: CATEGORIES, create_transaction: STORED, update_transaction: STORED });
  resetStore();
  useAppStore.setState({ settings: TEST_SETTINGS, accounts: ACCOUNTS, categories: CATEGORIES, paymentMethods: [] });
});

afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("saving", () => {
  it("records a new expense and calls onSaved before onClose", async () => {
    const { order } = renderForm();
    expect(screen.getByRole("heading", { name: "New Transaction" })).toBeInTheDocument();
    fireEvent.change(screen.getByTestId("txn-amount"), { target: { value: "12.5" } });
    fireEvent.change(screen.getByTestId("txn-category"), { target: { value: "8" } });
    fireEvent.change(screen.getByTestId("txn-tag-input"), { target: { value: " Lunch " } });
    fireEvent.keyDown(screen.getByTestId("txn-tag-input"), { key: "Enter" });
    expect(sentPayloads("create_transaction")).toEqual([]);
    await submit();

    expect(sentPayloads("create_transaction")).toEqual([
      {
        payload: {
          account_id: 2,
          type: "expense",
          category_id: 8,
          transfer_to_account_id: null,
          amount: 12.5,
          payment_type: "cash",
          txn_date: todayIso(),
          note: null,
          is_confirmed: true,
          tags: ["lunch"],
          warranty: null,
        },
      },
    ]);
    expect(order).toEqual(["saved", "close"]);
  });

  it("saves an edit through update_transaction, keeping the archived account and the stored payment type", async () => {
    renderForm({ initialTransaction: STORED });
    expect(screen.getByRole("button", { name: "Save Changes" })).toBeInTheDocument();
    expect(screen.getByTestId("txn-account")).toHaveValue("1");
    expect(screen.getByRole("option", { name: "wallet" })).toBeInTheDocument();
    expect(screen.getByTestId("txn-date")).toHaveValue("2025-12-24");
    await submit();
    expect(sentPayloads("update_transaction")).toEqual([
      expect.objectContaining({ id: 41, payload: expect.objectContaining({ account_id: 1, payment_type: "wallet", txn_date: "2025-12-24", tags: ["tech"] }) }),
    ]);
    expect(sentPayloads("create_transaction")).toEqual([]);
  });

  it("records a clone as a new transaction dated today", async () => {
    renderForm({ initialTransaction: STORED, isClone: true });
    expect(screen.getByRole("heading", { name: "Clone Transaction" })).toBeInTheDocument();
    expect(screen.getByText("Pre-filled with past transaction details")).toBeInTheDocument();
    await submit();
    expect(sentPayloads("create_transaction")).toEqual([
      { payload: expect.objectContaining({ account_id: 1, amount: 250.5, txn_date: todayIso(), note: "Headphones", tags: ["tech"] }) },
    ]);
    expect(sentPayloads("update_transaction")).toEqual([]);
  });

  it("sends one transaction for a second press while the first is on its way, its button disabled meanwhile", async () => {
    const { onClose } = renderForm();
    fireEvent.change(screen.getByTestId("txn-amount"), { target: { value: "12.5" } });
    bridge.hold("create_transaction");
    await submit();
    expect(screen.getByTestId("txn-save")).toBeDisabled();
    fireEvent.click(screen.getByTestId("txn-save"));
    await submit();
    expect(sentPayloads("create_transaction")).toHaveLength(1);

    bridge.release();
    await act(() => flush());
    expect(sentPayloads("create_transaction")).toHaveLength(1);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("shows the back end's refusal and stays open with the input", async () => {
    bridge = installFakeBridge({
      get_accounts: ACCOUNTS,
      get_categories: CATEGORIES,
      create_transaction: () => {
        throw "Destination account not found";
      },
    });
    const { onClose, onSaved } = renderForm();
    fireEvent.click(screen.getByTestId("txn-type-transfer"));
    fireEvent.change(screen.getByTestId("txn-amount"), { target: { value: "100" } });
    fireEvent.change(screen.getByTestId("txn-transfer-to"), { target: { value: "3" } });
    await submit();
    expect(screen.getByTestId("txn-form-error")).toHaveTextContent("Destination account not found");
    expect(screen.getByTestId("txn-amount")).toHaveValue(100);
    expect(onClose).not.toHaveBeenCalled();
    expect(onSaved).not.toHaveBeenCalled();
    expect(screen.getByTestId("txn-save")).not.toBeDisabled();
  });
});

describe("the form's own rules", () => {
  it("refuses a transfer without destination and sends nothing", async () => {
    renderForm();
    fireEvent.click(screen.getByTestId("txn-type-transfer"));
    expect(screen.getByText("Transfer From Account *")).toBeInTheDocument();
    expect(screen.queryByTestId("txn-category")).toBeNull();
    // The source is not offered as destination, nor the archived account.
    const destinations = Array.from(screen.getByTestId("txn-transfer-to").querySelectorAll("option")).map((o) => o.textContent);
    expect(destinations).toEqual(["-- Select Destination Account --", expect.stringMatching(/^Wallet \(USD • Bal: \S*1,000\.00\)$/)]);
    fireEvent.change(screen.getByTestId("txn-amount"), { target: { value: "5" } });
    await submit();
    expect(screen.getByTestId("txn-form-error")).toHaveTextContent("Please select a destination account for the transfer");
    expect(sentPayloads("create_transaction")).toEqual([]);
  });

  it("refuses a date the date control turned into the year 30, and sends nothing", async () => {
    renderForm();
    fireEvent.change(screen.getByTestId("txn-amount"), { target: { value: "5" } });
    fireEvent.change(screen.getByTestId("txn-date"), { target: { value: "0030-12-02" } });
    await submit();
    expect(screen.getByTestId("txn-form-error")).toHaveTextContent("Date must be between 1900 and 2199");
    expect(sentPayloads("create_transaction")).toEqual([]);
  });

  it("lists the categories of the chosen type and clears the choice when the type changes", () => {
    renderForm();
    const names = () => Array.from(screen.getByTestId("txn-category").querySelectorAll("option")).map((o) => o.textContent);
    expect(names()).toEqual(["Uncategorized", "Food", "↳ Snacks"]);
    fireEvent.change(screen.getByTestId("txn-category"), { target: { value: "7" } });
    fireEvent.click(screen.getByTestId("txn-type-income"));
    expect(names()).toEqual(["Uncategorized", "Pay"]);
    expect(screen.getByTestId("txn-category")).toHaveValue("");
  });

  it("keeps what the user typed when the account list is re-loaded", async () => {
    renderForm();
    await act(() => flush());
    fireEvent.change(screen.getByTestId("txn-amount"), { target: { value: "42" } });
    act(() => useAppStore.setState({ accounts: [...ACCOUNTS] }));
    expect(screen.getByTestId("txn-amount")).toHaveValue(42);
  });

  it("says beside its date the order the date control takes, unless that is the chosen format's", () => {
    // The page tests' web view speaks en-US: its date control takes month / day / year.
    setDateFormat("DD/MM/YYYY");
    renderForm();
    expect(screen.getByTestId("txn-date")).toHaveAccessibleDescription("Enter as month / day / year");
    cleanup();
    setDateFormat("MM/DD/YYYY");
    renderForm();
    expect(screen.getByTestId("txn-date")).not.toHaveAttribute("aria-describedby");
    expect(screen.queryByText(/^Enter as/)).toBeNull();
  });

  it("shows the currency of the chosen account, marked when foreign", () => {
    renderForm();
    expect(screen.getByTestId("txn-currency")).toHaveTextContent(/^INR$/);
    fireEvent.change(screen.getByTestId("txn-account"), { target: { value: "3" } });
    expect(screen.getByTestId("txn-currency")).toHaveTextContent("USDFX");
  });

  it("sends what its buttons set: yesterday's date, pending, the tags left, and no category after a type change", async () => {
    renderForm();
    fireEvent.change(screen.getByTestId("txn-amount"), { target: { value: "3" } });
    fireEvent.change(screen.getByTestId("txn-category"), { target: { value: "7" } });
    fireEvent.click(screen.getByTestId("txn-type-income"));
    fireEvent.click(screen.getByTestId("txn-date-yesterday"));
    const yesterday = todayIso(new Date(Date.now() - 24 * 60 * 60 * 1000));
    expect(screen.getByTestId("txn-date")).toHaveValue(yesterday);

    expect(screen.getByText("Confirmed Transaction")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("txn-confirmed-toggle"));
    expect(screen.getByText("Pending / Uncleared")).toBeInTheDocument();
    expect(screen.getByTestId("txn-confirmed-toggle")).toHaveTextContent("Pending");

    const tagInput = screen.getByTestId("txn-tag-input");
    fireEvent.change(tagInput, { target: { value: "Trip" } });
    fireEvent.keyDown(tagInput, { key: "a" });
    expect(screen.queryAllByTestId("txn-tag-chip")).toEqual([]);
    fireEvent.keyDown(tagInput, { key: "Enter" });
    fireEvent.change(tagInput, { target: { value: "gift" } });
    fireEvent.click(screen.getByTestId("txn-tag-add"));
    expect(screen.getAllByTestId("txn-tag-chip").map((chip) => chip.textContent)).toEqual(["#trip", "#gift"]);
    fireEvent.click(screen.getByRole("button", { name: "Remove tag trip" }));
    expect(screen.getAllByTestId("txn-tag-chip").map((chip) => chip.textContent)).toEqual(["#gift"]);
    await submit();

    expect(sentPayloads("create_transaction")).toEqual([
      { payload: expect.objectContaining({ type: "income", category_id: null, txn_date: yesterday, is_confirmed: false, tags: ["gift"] }) },
    ]);
  });

  it("sends a warranty named by the note, and refuses one that expires before its purchase", async () => {
    renderForm();
    fireEvent.change(screen.getByTestId("txn-amount"), { target: { value: "300" } });
    fireEvent.change(screen.getByTestId("txn-note"), { target: { value: "Kettle" } });
    fireEvent.click(screen.getByTestId("txn-warranty-toggle"));
    expect(screen.getByTestId("txn-warranty-toggle")).toHaveTextContent("Tracking On");
    fireEvent.change(screen.getByTestId("txn-warranty-item"), { target: { value: "  " } });
    fireEvent.change(screen.getByTestId("txn-warranty-purchase"), { target: { value: "2026-01-10" } });
    fireEvent.change(screen.getByTestId("txn-warranty-expires"), { target: { value: "2026-01-09" } });
    await submit();
    expect(screen.getByTestId("txn-form-error")).toHaveTextContent("Expiry date cannot be before the purchase date");
    expect(sentPayloads("create_transaction")).toEqual([]);

    fireEvent.change(screen.getByTestId("txn-warranty-expires"), { target: { value: "2027-01-10" } });
    fireEvent.change(screen.getByTestId("txn-warranty-notes"), { target: { value: " Receipt 5 " } });
    await submit();
    expect(sentPayloads("create_transaction")).toEqual([
      {
        payload: expect.objectContaining({
          note: "Kettle",
          warranty: { item_name: "Kettle", purchase_date: "2026-01-10", expires_on: "2027-01-10", notes: "Receipt 5" },
        }),
      },
    ]);
  });

  it.each([
    ["", "Please enter a valid amount greater than 0"],
    ["0", "Please enter a valid amount greater than 0"],
  ])("refuses the amount %j with its message", async (amount, message) => {
    renderForm();
    fireEvent.change(screen.getByTestId("txn-amount"), { target: { value: amount } });
    await submit();
    expect(screen.getByTestId("txn-form-error")).toHaveTextContent(message);
    expect(sentPayloads("create_transaction")).toEqual([]);
  });

  it("closes on Escape and on Cancel without saving", () => {
    const { onClose } = renderForm();
    fireEvent.keyDown(screen.getByTestId("txn-amount"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByTestId("txn-cancel"));
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(sentPayloads("create_transaction")).toEqual([]);
  });
});
