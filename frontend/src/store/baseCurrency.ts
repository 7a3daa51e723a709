import { FALLBACK_BASE_CURRENCY } from "../format";
import type { AppSettings } from "./types";

/** The base currency that totals are reported in: the settings record's, else FALLBACK_BASE_CURRENCY. */
export function baseCurrencyOf(settings: Pick<AppSettings, "base_currency"> | null | undefined): string {
  return settings?.base_currency || FALLBACK_BASE_CURRENCY;
}
