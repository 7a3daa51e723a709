// The choices the payment-method form offers and how a stored method is drawn.
import { Building2, Coins, CreditCard, FileText, Globe, Send, Smartphone, Wallet, Zap, type LucideIcon } from "lucide-react";

export const PAYMENT_TYPES: ReadonlyArray<{ key: string; label: string }> = [
  { key: "cash", label: "Cash / Physical" },
  { key: "bank", label: "Bank Account / Wire" },
  { key: "card", label: "Card (Credit/Debit)" },
  { key: "upi", label: "UPI / Instant QR" },
  { key: "wallet", label: "Digital Wallet / Pay App" },
  { key: "crypto", label: "Crypto / Web3" },
  { key: "custom", label: "Custom Regional" },
];

export const PAYMENT_COLORS: readonly string[] = [
  "#8b5cf6", "#10b981", "#3b82f6", "#f59e0b", "#ef4444", "#ec4899", "#06b6d4", "#64748b",
];
export const DEFAULT_PAYMENT_COLOR = PAYMENT_COLORS[0];
export const DEFAULT_PAYMENT_ICON = "Wallet";

const ICONS: Readonly<Record<string, LucideIcon>> = {
  Wallet, Coins, Building2, CreditCard, Smartphone, Send, Zap, Globe, FileText,
};

/** The icon names the form offers, in its order. */
export const PAYMENT_ICON_NAMES: readonly string[] = Object.keys(ICONS);

/** The icon drawn for a stored icon name; any name it does not know is drawn as a wallet. */
export function paymentIcon(name: string | null | undefined): LucideIcon {
  return (name && Object.prototype.hasOwnProperty.call(ICONS, name) ? ICONS[name] : undefined) ?? Wallet;
}
