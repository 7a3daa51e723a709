import clsx from "clsx";
import { useAppStore } from "../../store";
import { sectionClass, titleText } from "../settingsStyles";

// Placeholder slot for the payment-method section and its dialog; the accounts pages replace this file.
export function PaymentMethodsSection() {
  const theme = useAppStore((s) => s.theme);
  return (
    <section className={sectionClass(theme)} data-testid="settings-payment-methods">
      <h2 className={clsx("text-lg font-bold", titleText(theme))}>Payment Methods &amp; Regional Customization</h2>
    </section>
  );
}
