import { PaymentMethodsSection as PaymentMethodsPanel } from "../../pages/PaymentMethods/PaymentMethodsSection";

// The payment-methods section lives with its page pieces; the settings page mounts it in its slot here.
export function PaymentMethodsSection() {
  return (
    <div data-testid="settings-payment-methods">
      <PaymentMethodsPanel />
    </div>
  );
}
