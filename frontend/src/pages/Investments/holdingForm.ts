// The add and edit forms of a holding: their fields as typed, the checks the page makes before it
// sends anything, and the payloads it sends.
import type { Account, CreateHoldingPayload, InvestmentHolding, SinglePriceUpdatePayload, UpdateHoldingPayload } from "../../store/types";
import { readTypedNumber, unreadableNumberMessage } from "../../format";
import type { Checked } from "../shared/checkedForm";
import { parseDecimal } from "./investmentsModel";

export interface AddHoldingFields {
  account_id: number;
  asset_type: string;
  symbol: string;
  name: string;
  /** The number fields hold their text as typed; what does not parse counts as 0. */
  quantity: string;
  avg_buy_price: string;
  currency: string;
  last_price: string;
  notes: string;
}

export type EditHoldingFields = Omit<AddHoldingFields, "account_id" | "last_price">;

/** What a number field's text counts as: 0 when it does not parse. */
export const numberOrZero = (text: string) => parseDecimal(text) ?? 0;

/** The first investment account, in its currency; with none, account 0 in the base currency. */
export function newHoldingFields(investmentAccounts: readonly Account[], baseCurrency: string): AddHoldingFields {
  const first = investmentAccounts[0];
  return {
    account_id: first?.id ?? 0,
    asset_type: "stock",
    symbol: "",
    name: "",
    quantity: "1",
    avg_buy_price: "0",
    currency: first?.currency ?? baseCurrency,
    last_price: "0",
    notes: "",
  };
}

export function editHoldingFields(holding: InvestmentHolding): EditHoldingFields {
  return {
    asset_type: holding.asset_type,
    symbol: holding.symbol,
    name: holding.name ?? "",
    quantity: String(holding.quantity),
    avg_buy_price: String(holding.avg_buy_price),
    currency: holding.currency,
    notes: holding.notes ?? "",
  };
}

const trimmedOrNull = (text: string) => (text.trim() === "" ? null : text.trim());

export function checkAddHolding(fields: AddHoldingFields): Checked<CreateHoldingPayload> {
  const quantity = numberOrZero(fields.quantity);
  const avgBuyPrice = numberOrZero(fields.avg_buy_price);
  const lastPrice = numberOrZero(fields.last_price);
  if (fields.account_id === 0) return { error: "Please select an investment account" };
  if (fields.symbol.trim() === "") return { error: "Symbol is required (e.g. BTC, RELIANCE)" };
  if (quantity <= 0) return { error: "Quantity must be greater than zero" };
  if (avgBuyPrice < 0 || lastPrice < 0) return { error: "Prices cannot be negative" };
  return {
    payload: {
      account_id: fields.account_id,
      asset_type: fields.asset_type,
      symbol: fields.symbol.trim().toUpperCase(),
      name: trimmedOrNull(fields.name),
      quantity,
      avg_buy_price: avgBuyPrice,
      currency: fields.currency,
      last_price: lastPrice,
      notes: trimmedOrNull(fields.notes),
    },
  };
}

export function checkEditHolding(fields: EditHoldingFields): Checked<UpdateHoldingPayload> {
  const quantity = numberOrZero(fields.quantity);
  const avgBuyPrice = numberOrZero(fields.avg_buy_price);
  if (fields.symbol.trim() === "") return { error: "Symbol is required" };
  if (quantity <= 0) return { error: "Quantity must be greater than zero" };
  if (avgBuyPrice < 0) return { error: "Average buy price cannot be negative" };
  return {
    payload: {
      asset_type: fields.asset_type,
      symbol: fields.symbol.trim().toUpperCase(),
      name: trimmedOrNull(fields.name),
      quantity,
      avg_buy_price: avgBuyPrice,
      currency: fields.currency,
      notes: trimmedOrNull(fields.notes),
    },
  };
}

/** Every active holding's price field, filled with its stored price. */
export function bulkPriceTexts(holdings: readonly InvestmentHolding[]): Record<number, string> {
  const texts: Record<number, string> = {};
  for (const holding of holdings) if (holding.is_archived === 0) texts[holding.id] = String(holding.last_price);
  return texts;
}

export interface BulkPriceCheck {
  /** The prices to record: only entries that differ from the stored price, so a price the user left
   * alone keeps its date instead of looking freshly updated. */
  updates: SinglePriceUpdatePayload[];
  /** Why a row's text cannot be saved, by holding id; while there is any, nothing is saved. */
  errors: Record<number, string>;
}

/**
 * Each typed price read as the row's price editor reads it, so "1,800.25" is 1800.25. A cleared field is
 * no entry; text that is no number, or a negative price, is named on its row.
 */
export function checkBulkPrices(holdings: readonly InvestmentHolding[], texts: Readonly<Record<number, string>>): BulkPriceCheck {
  const check: BulkPriceCheck = { updates: [], errors: {} };
  for (const holding of holdings) {
    if (holding.is_archived !== 0 || !(holding.id in texts)) continue;
    const text = texts[holding.id];
    if (text.trim() === "") continue;
    const price = readTypedNumber(text);
    if (price === null || !Number.isFinite(price)) check.errors[holding.id] = unreadableNumberMessage(text);
    else if (price < 0) check.errors[holding.id] = "Price cannot be negative";
    else if (price !== holding.last_price) check.updates.push({ holding_id: holding.id, price });
  }
  return check;
}
