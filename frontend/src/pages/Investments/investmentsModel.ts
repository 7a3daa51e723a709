// What the Investments page derives from the store's holdings: which rows are shown, the
// allocation donut's entries, the colours and labels of asset types and the age of a price.
import type { Account, InvestmentHolding } from "../../store/types";
import { formatNumber } from "../../format";

export type AssetFilter = "all" | "stock" | "crypto" | "mutual_fund" | "other";

export const ASSET_FILTERS: readonly { id: AssetFilter; label: string }[] = [
  { id: "all", label: "All" },
  { id: "stock", label: "Stock" },
  { id: "crypto", label: "Crypto" },
  { id: "mutual_fund", label: "Mutual Funds" },
  { id: "other", label: "Other" },
];

export const ASSET_TYPE_OPTIONS: readonly { value: string; label: string }[] = [
  { value: "stock", label: "Stock" },
  { value: "crypto", label: "Crypto" },
  { value: "mutual_fund", label: "Mutual Fund" },
  { value: "other", label: "Other" },
];

const ASSET_COLOURS: Record<string, string> = {
  stock: "#3b82f6",
  crypto: "#f59e0b",
  mutual_fund: "#10b981",
  other: "#8b5cf6",
};

export const HOLDING_PALETTE = [
  "#10b981", "#3b82f6", "#f59e0b", "#8b5cf6", "#ec4899", "#06b6d4", "#f97316", "#14b8a6", "#6366f1", "#84cc16",
] as const;

export function assetColour(assetType: string): string {
  return ASSET_COLOURS[assetType] ?? ASSET_COLOURS.other;
}

/** The asset type as a tag: its first "_" read as a blank ("mutual fund"). */
export function assetTypeCaption(assetType: string): string {
  return assetType.replace("_", " ");
}

/** The page rounds halves upward, unlike the back end. */
const roundHalfUp = (x: number) => Math.floor(x + 0.5);
const toCents = (x: number) => roundHalfUp(x * 100) / 100;
const shareOf = (part: number, total: number) => roundHalfUp((part / total) * 10000) / 100;

export function investmentAccounts(accounts: readonly Account[]): Account[] {
  return accounts.filter((account) => account.type === "investment" && account.is_archived === 0);
}

export interface HoldingFilter {
  search: string;
  asset: AssetFilter;
  showArchived: boolean;
}

/** The search is trimmed only to decide whether it applies; it matches as typed. */
export function visibleHoldings(holdings: readonly InvestmentHolding[], filter: HoldingFilter): InvestmentHolding[] {
  const needle = filter.search.toLowerCase();
  const searching = filter.search.trim() !== "";
  return holdings.filter(
    (holding) =>
      (filter.showArchived || holding.is_archived === 0) &&
      (filter.asset === "all" || holding.asset_type === filter.asset) &&
      (!searching ||
        holding.symbol.toLowerCase().includes(needle) ||
        (holding.name ?? "").toLowerCase().includes(needle)),
  );
}

export interface AllocationEntry {
  name: string;
  value: number;
  percentage: number;
  color: string;
}

export type AllocationView = "type" | "holding";

const activeOf = (holdings: readonly InvestmentHolding[]) => holdings.filter((holding) => holding.is_archived === 0);

export function allocationByType(holdings: readonly InvestmentHolding[]): AllocationEntry[] {
  const sums = new Map<string, number>();
  let total = 0;
  for (const holding of activeOf(holdings)) {
    sums.set(holding.asset_type, (sums.get(holding.asset_type) ?? 0) + holding.base_current_value);
    total += holding.base_current_value;
  }
  if (total <= 0) return [];
  return [...sums].map(([assetType, sum]) => ({
    name: assetTypeCaption(assetType).toUpperCase(),
    value: toCents(sum),
    percentage: shareOf(sum, total),
    color: assetColour(assetType),
  }));
}

export function allocationByHolding(holdings: readonly InvestmentHolding[]): AllocationEntry[] {
  const active = activeOf(holdings);
  const total = active.reduce((sum, holding) => sum + holding.base_current_value, 0);
  if (total <= 0) return [];
  return active.map((holding, index) => ({
    name: holding.symbol,
    value: toCents(holding.base_current_value),
    percentage: shareOf(holding.base_current_value, total),
    color: HOLDING_PALETTE[index % HOLDING_PALETTE.length],
  }));
}

export type FreshnessTone = "fresh" | "recent" | "aging" | "stale";

export interface Freshness {
  text: string;
  tone: FreshnessTone;
}

/** How old a price is, from the whole days since it was entered. */
export function freshness(daysSinceUpdate: number): Freshness {
  if (daysSinceUpdate <= 0) return { text: "Updated today", tone: "fresh" };
  if (daysSinceUpdate === 1) return { text: "Yesterday", tone: "recent" };
  if (daysSinceUpdate <= 7) return { text: `${daysSinceUpdate} days ago`, tone: "aging" };
  return { text: `Stale (${daysSinceUpdate}d ago)`, tone: "stale" };
}

/** A typed price: a decimal number of zero or more, or null for anything else (blank included). */
export function parsePrice(text: string): number | null {
  const price = parseDecimal(text);
  return price !== null && price >= 0 ? price : null;
}

const DECIMAL = /^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$/;

/** A decimal number as typed, or null when the text is not one ("", "abc", "0x10"). */
export function parseDecimal(text: string): number | null {
  if (!DECIMAL.test(text)) return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

/** "+" before a gain (zero counts as one); a loss carries its own minus sign. */
export const gainSign = (amount: number) => (amount >= 0 ? "+" : "");

/** The line under a profit or loss: "▲ +12.50%" or "▼ -3.10%". */
export function percentLine(amount: number, percent: number | undefined | null): string {
  const shown = formatNumber(typeof percent === "number" ? percent : 0, 2);
  return `${amount >= 0 ? "▲ +" : "▼ "}${shown}%`;
}
