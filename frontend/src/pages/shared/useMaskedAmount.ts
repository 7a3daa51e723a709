import { useCallback } from "react";
import { PRIVACY_MASK, formatCurrency } from "../../format";
import { useAppStore } from "../../store";
import { useBaseCurrency } from "./useBaseCurrency";

/**
 * Formats an amount for display, or the privacy mask while the store's privacy mode is on. The
 * currency defaults to the base currency.
 */
export function useMaskedAmount(): (amount: unknown, currency?: string | null) => string {
  const isPrivacyMode = useAppStore((s) => s.isPrivacyMode);
  const baseCurrency = useBaseCurrency();
  return useCallback(
    (amount: unknown, currency?: string | null) =>
      isPrivacyMode ? PRIVACY_MASK : formatCurrency(amount, currency || baseCurrency),
    [isPrivacyMode, baseCurrency],
  );
}
