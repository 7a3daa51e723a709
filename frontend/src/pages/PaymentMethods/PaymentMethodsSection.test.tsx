import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useAppStore } from "../../store";
import type { PaymentMethodItem } from "../../store/types";
import { TEST_SETTINGS, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { resetStore } from "../../test/testStore";
import { PaymentMethodsSection } from "./PaymentMethodsSection";

const CARD: PaymentMethodItem = {
  id: 3, name: "Credit Card", type_key: "credit_card", currency: "INR", icon: "CreditCard", color: "#f43f5e",
  is_default: 0, is_active: 0, created_at: "2024-01-01 00:00:00",
};

let bridge: FakeBridge;
// Timers are faked, so pending promises are let through by advancing the fake clock.
const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  bridge = installFakeBridge({ get_payment_methods: () => [CARD] });
  resetStore();
  useAppStore.setState({ settings: TEST_SETTINGS, paymentMethods: [CARD] });
});

afterEach(() => {
  vi.useRealTimers();
  removeFakeBridge();
});

const updates = () => bridge.calls.filter((call) => call.cmd === "update_payment_method").map((call) => call.args);

describe("payment methods section", () => {
  it("saves an edit with the fields the form does not show, and clears the notice after 3 s", async () => {
    render(<PaymentMethodsSection />);
    fireEvent.click(screen.getByTestId("payment-method-edit"));
    fireEvent.change(screen.getByTestId("payment-method-form-name"), { target: { value: " Visa " } });
    fireEvent.click(screen.getByTestId("payment-method-form-submit"));
    await settle();

    expect(updates()).toEqual([{
      id: 3,
      payload: { name: "Visa", type_key: "credit_card", icon: "CreditCard", color: "#f43f5e", is_default: 0, currency: "INR", is_active: 0 },
    }]);
    expect(screen.getByTestId("payment-methods-notice")).toHaveTextContent('Updated "Visa"');
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(screen.queryByTestId("payment-methods-notice")).toBeNull();
  });

  it("refuses a blank name in the form without calling the back end", async () => {
    render(<PaymentMethodsSection />);
    fireEvent.click(screen.getByTestId("payment-methods-add"));
    fireEvent.change(screen.getByTestId("payment-method-form-name"), { target: { value: "  " } });
    fireEvent.click(screen.getByTestId("payment-method-form-submit"));
    await settle();

    expect(screen.getByTestId("payment-method-form-error")).toHaveTextContent("Payment method name is required");
    expect(bridge.commands()).not.toContain("create_payment_method");
  });

  it("makes a disabled method the default by enabling it too", async () => {
    render(<PaymentMethodsSection />);
    fireEvent.click(within(screen.getByTestId("payment-method-card")).getByTestId("payment-method-make-default"));
    await settle();

    expect(updates()[0].payload).toMatchObject({ is_default: 1, is_active: 1, currency: "INR", type_key: "credit_card" });
    expect(screen.getByTestId("payment-methods-notice")).toHaveTextContent('Set "Credit Card" as default payment method');
  });

  it("creates a new method after an edit, with the form's defaults and its choices", async () => {
    bridge = installFakeBridge({ get_payment_methods: () => [CARD], create_payment_method: 8, update_payment_method: null });
    render(<PaymentMethodsSection />);
    fireEvent.click(screen.getByTestId("payment-method-edit"));
    expect(screen.getByRole("heading", { name: "Edit Payment Method" })).toBeInTheDocument();
    expect(screen.getByTestId("payment-method-form-submit")).toHaveTextContent("Save Changes");
    fireEvent.click(screen.getByTestId("payment-method-form-submit"));
    await settle();

    fireEvent.click(screen.getByTestId("payment-methods-add"));
    expect(screen.getByRole("heading", { name: "Add Custom Payment Method" })).toBeInTheDocument();
    expect(screen.getByTestId("payment-method-form-name")).toHaveValue("");
    expect(screen.getByTestId("payment-method-form-type")).toHaveValue("custom");
    expect(screen.getByTestId("payment-method-form-submit")).toHaveTextContent("Create Method");
    fireEvent.change(screen.getByTestId("payment-method-form-name"), { target: { value: " PayNow " } });
    fireEvent.change(screen.getByTestId("payment-method-form-type"), { target: { value: "upi" } });
    fireEvent.click(screen.getByTestId("payment-method-form-icon-Zap"));
    fireEvent.click(screen.getByTestId("payment-method-form-default"));
    fireEvent.click(screen.getByTestId("payment-method-form-submit"));
    await settle();
    expect(bridge.calls.filter((call) => call.cmd === "create_payment_method").map((call) => call.args)).toEqual([
      { payload: { name: "PayNow", type_key: "upi", icon: "Zap", color: "#8b5cf6", is_default: 1 } },
    ]);
    expect(updates()).toHaveLength(1);
    expect(screen.getByTestId("payment-methods-notice")).toHaveTextContent('Created "PayNow"');
    expect(screen.queryByTestId("payment-method-form")).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(2999));
    expect(screen.getByTestId("payment-methods-notice")).toBeInTheDocument();
  });

  it.each([
    ["enables an inactive method", CARD, "Enable", 1],
    ["disables an active method", { ...CARD, is_active: 1 as const }, "Disable", 0],
  ])("%s, keeping its stored fields", async (_, method, label, active) => {
    useAppStore.setState({ paymentMethods: [method] });
    render(<PaymentMethodsSection />);
    const toggle = screen.getByTestId("payment-method-toggle");
    expect(toggle).toHaveTextContent(label);
    fireEvent.click(toggle);
    await settle();
    expect(updates()).toEqual([{
      id: 3,
      payload: { name: "Credit Card", type_key: "credit_card", currency: "INR", icon: "CreditCard", color: "#f43f5e", is_default: 0, is_active: active },
    }]);
    expect(bridge.commands()).toContain("get_payment_methods");
  });

  it("alerts a refused toggle with its prefix", async () => {
    bridge = installFakeBridge({
      update_payment_method: () => {
        throw "database is locked";
      },
    });
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    render(<PaymentMethodsSection />);
    fireEvent.click(screen.getByTestId("payment-method-toggle"));
    await settle();
    expect(alert).toHaveBeenCalledWith("Failed to toggle status: database is locked");
    alert.mockRestore();
  });

  it("deletes only once confirmed, and offers no deletion of the default", async () => {
    bridge = installFakeBridge({ get_payment_methods: () => [CARD], delete_payment_method: null });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    useAppStore.setState({ paymentMethods: [CARD, { ...CARD, id: 4, name: "Cash", is_default: 1, is_active: 1 }] });
    render(<PaymentMethodsSection />);
    const [card, cash] = screen.getAllByTestId("payment-method-card");
    expect(within(cash).queryByTestId("payment-method-delete")).toBeNull();
    expect(within(cash).getByTestId("payment-method-default-badge")).toHaveTextContent("DEFAULT");
    expect(within(cash).getByTestId("payment-method-primary")).toHaveTextContent("Primary Default");
    expect(within(cash).getByText("Active")).toBeInTheDocument();
    expect(within(card).getByText("Inactive")).toBeInTheDocument();
    expect(within(card).getByText(/CREDIT_CARD/)).toBeInTheDocument();

    fireEvent.click(within(card).getByTestId("payment-method-delete"));
    await settle();
    expect(confirm).toHaveBeenCalledWith('Delete payment method "Credit Card"?');
    expect(bridge.commands()).not.toContain("delete_payment_method");
    confirm.mockReturnValue(true);
    fireEvent.click(within(card).getByTestId("payment-method-delete"));
    await settle();
    expect(bridge.calls.filter((call) => call.cmd === "delete_payment_method").map((call) => call.args)).toEqual([{ id: 3 }]);
    expect(screen.getByTestId("payment-methods-notice")).toHaveTextContent('Deleted "Credit Card"');
    confirm.mockRestore();
  });

  it("loads the presets of the base currency and says so for 3.5 s", async () => {
    bridge = installFakeBridge({ apply_regional_payment_presets: [CARD] });
    useAppStore.setState({ paymentMethods: [] });
    render(<PaymentMethodsSection />);
    expect(screen.getByTestId("payment-methods-empty")).toHaveTextContent(
      'No payment methods found. Click "Load INR Presets" or "Add Method" to set up your payment accounts.',
    );
    fireEvent.click(screen.getByTestId("payment-methods-presets"));
    await settle();
    expect(bridge.calls.filter((call) => call.cmd === "apply_regional_payment_presets").map((call) => call.args)).toEqual([{ currency: "INR" }]);
    expect(screen.getByTestId("payment-methods-notice")).toHaveTextContent("Loaded recommended regional payment presets for INR");
    expect(screen.getAllByTestId("payment-method-card")).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(3499));
    expect(screen.getByTestId("payment-methods-notice")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.queryByTestId("payment-methods-notice")).toBeNull();
  });
});
