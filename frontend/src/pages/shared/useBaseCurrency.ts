import { useAppStore } from "../../store";

/** The base currency that totals are reported in; INR until the settings record has loaded. */
export function useBaseCurrency(): string {
  return useAppStore((s) => s.settings?.base_currency ?? "INR");
}
