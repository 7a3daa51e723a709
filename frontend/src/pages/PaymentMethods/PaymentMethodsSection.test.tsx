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
});
