// The 30-day cash-flow projection: today's bank and cash funds, plus what the active recurring rules
// will post and minus every unpaid bill due by the end of the window, all in the base currency. Pure:
// the clock comes in as an argument.
import { parseLocalDate, todayIso } from "../format/dates";
import { addFigures, round2Figure } from "../format/money";
import { billCurrency, ruleCurrency } from "../store/billCurrency";
import { convertBalance } from "../store/exchangeRate";
import type { Account, BillItem, ExchangeRateItem, RecurringRule } from "../store/types";
import { liquidFunds } from "./liquidFunds";

export interface ProjectedCashEvent {
  id: string;
  name: string;
  type: "inflow" | "outflow";
  /** In the base currency, rounded to cents. */
  amount: number;
  date: string;
  source: "Recurring Rule" | "Bill";
}

export type CashFlowVerdict = "Deficit Warning" | "Surplus Runway" | "Mild Outflow";

export interface CashFlowProjection {
  events: ProjectedCashEvent[];
  currentLiquid: number;
  inflows: number;
  outflows: number;
  net: number;
  forecast: number;
  isDeficit: boolean;
  verdict: CashFlowVerdict;
}

export interface CashFlowSources {
  accounts: readonly Account[];
  recurringRules: readonly RecurringRule[];
  bills: readonly BillItem[];
  baseCurrency: string;
  exchangeRates: readonly ExchangeRateItem[];
}

const HOUR_MS = 60 * 60 * 1000;
const DAY_MS = 24 * HOUR_MS;
/** The window is a fixed duration, not 30 calendar days. */
export const PROJECTION_WINDOW_MS = 720 * HOUR_MS;

/** The next occurrence after `at`, or null when the rule occurs only once in any window (yearly). */
export function nextOccurrence(at: Date, frequency: string): Date | null {
  switch (frequency) {
    case "daily":
      return new Date(at.getTime() + DAY_MS);
    case "weekly":
      return new Date(at.getTime() + 7 * DAY_MS);
    case "monthly": {
      // Same day and time a month on; a day the next month lacks rolls into the month after.
      const next = new Date(at.getTime());
      next.setMonth(next.getMonth() + 1);
      return next;
    }
    default:
      return null;
  }
}

/**
 * A rule's or bill's amount, posted in its account's currency (archived or not), in the base currency:
 * dollars and rupees are never added as they stand.
 */
function amountInBase(amount: number, currency: string, sources: CashFlowSources): number {
  return convertBalance(Number(amount) || 0, currency, sources.baseCurrency, sources.exchangeRates);
}

function ruleEvents(rule: RecurringRule, amount: number, now: Date, horizon: number): ProjectedCashEvent[] {
  const events: ProjectedCashEvent[] = [];
  const type = rule.type === "income" ? "inflow" : rule.type === "expense" ? "outflow" : null;
  let at: Date | null = parseLocalDate(rule.next_due_date);
  // Missed periods are not caught up: an overdue rule starts now and keeps its regular steps.
  if (at.getTime() < now.getTime()) at = new Date(now.getTime());
  while (at && at.getTime() <= horizon) {
    if (type) {
      events.push({
        id: `rec-${rule.id}-${at.toISOString()}`,
        name: rule.name,
        type,
        amount,
        date: todayIso(at),
        source: "Recurring Rule",
      });
    }
    at = nextOccurrence(at, rule.frequency);
  }
  return events;
}

export function projectCashFlow(sources: CashFlowSources, now: Date = new Date()): CashFlowProjection {
  const horizon = now.getTime() + PROJECTION_WINDOW_MS;
  const events: ProjectedCashEvent[] = [];

  for (const rule of sources.recurringRules) {
    if (rule.is_active !== 1) continue;
    const amount = amountInBase(rule.amount, ruleCurrency(rule, sources.accounts, sources.baseCurrency), sources);
    events.push(...ruleEvents(rule, amount, now, horizon));
  }
  // No lower bound: a bill overdue for months still has to be paid.
  for (const bill of sources.bills) {
    if (bill.is_paid !== 0 || parseLocalDate(bill.due_date).getTime() > horizon) continue;
    events.push({
      id: `bill-${bill.id}`,
      name: bill.name,
      type: "outflow",
      amount: amountInBase(bill.amount, billCurrency(bill, sources.accounts, sources.baseCurrency), sources),
      date: bill.due_date,
      source: "Bill",
    });
  }
  // Stable: events of one date keep their order, rule events before bills.
  events.sort((a, b) => new Date(a.date).getTime() - new Date(b.date).getTime());

  // Each figure in cents, so that the forecast is what the shown figures add up to.
  const inflows = addFigures(events.filter((event) => event.type === "inflow").map((event) => event.amount));
  const outflows = addFigures(events.filter((event) => event.type === "outflow").map((event) => event.amount));
  const currentLiquid = liquidFunds(sources.accounts, sources.baseCurrency, sources.exchangeRates);
  const net = round2Figure(inflows - outflows);
  const forecast = round2Figure(currentLiquid + net);
  const isDeficit = forecast < 0;
  const verdict: CashFlowVerdict = isDeficit ? "Deficit Warning" : net >= 0 ? "Surplus Runway" : "Mild Outflow";

  return { events, currentLiquid, inflows, outflows, net, forecast, isDeficit, verdict };
}
