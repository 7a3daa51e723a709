import { baseCurrencyOf, useAppStore } from "../../store";

/** The base currency that totals are reported in (store/baseCurrency.ts). */
export function useBaseCurrency(): string {
  return useAppStore((s) => baseCurrencyOf(s.settings));
}
