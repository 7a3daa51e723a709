// The three calculators' arithmetic, their input limits, and the debt a worked-out loan records.
import { formatCurrency, readTypedNumber, todayIso } from "../../format";
import type { Account, CreateDebtPayload, ExchangeRateItem } from "../../store/types";
import { liquidFunds } from "../../dashboard/liquidFunds";

// ---- inputs ----------------------------------------------------------------------------------------

export interface NumberLimits {
  /** The number field's step-arrow range and step. */
  min: number;
  max?: number;
  step: number;
  /** The least value typing can leave. */
  floor: number;
}

export interface SliderRange {
  min: number;
  max: number;
  step: number;
}

// Fields without a maximum of their own still stop where the sums stay finite: a typed 1e308
// would turn every figure into infinity or NaN.
const LARGEST_TYPED = Number.MAX_SAFE_INTEGER;

/**
 * What a typed value leaves in the calculator: never below the field's floor, never above its
 * maximum (so no typed tenure or rate can run the schedule for ever or overflow the powers), and
 * the floor for an empty field. Text that is not a number (grouped as the program writes figures,
 * "3,00,000" or "300,000", counts as one) leaves null: the calculator uses no number for it.
 */
export function typedValue(text: string, limits: NumberLimits): number | null {
  const typed = text.trim() === "" ? 0 : readTypedNumber(text);
  if (typed === null || Number.isNaN(typed)) return null;
  return Math.min(limits.max ?? LARGEST_TYPED, Math.max(limits.floor, typed));
}

/**
 * What a calculator's number field shows. While the user types, the text as typed: writing the floor
 * back on every key would turn the "3" of "300000" into 1000 and the next keys would grow from that.
 * Text that cannot be read stays as typed, to be corrected. With no text being typed (the field was
 * left), or when the value has since moved another way (the slider, a unit switch that changed the
 * limits), the value the calculation uses.
 */
export function fieldText(typing: string | null, value: number, limits: NumberLimits): string {
  if (typing === null) return String(value);
  const typed = typedValue(typing, limits);
  return typed === null || typed === value ? typing : String(value);
}

/** The ids of a calculator's fields whose text cannot be read, after one field reported. */
export function withReadable(unreadable: ReadonlySet<string>, id: string, readable: boolean): ReadonlySet<string> {
  if (unreadable.has(id) !== readable) return unreadable;
  const next = new Set(unreadable);
  if (readable) next.delete(id);
  else next.add(id);
  return next;
}

export const LOAN_INPUTS = {
  principal: { field: { min: 1000, step: 10000, floor: 1000 }, slider: { min: 50000, max: 10000000, step: 25000 } },
  rate: { field: { min: 1, max: 36, step: 0.1, floor: 0.1 }, slider: { min: 4, max: 24, step: 0.25 } },
  tenureMonths: { field: { min: 1, max: 360, step: 1, floor: 1 }, slider: { min: 1, max: 120, step: 1 } },
  tenureYears: { field: { min: 1, max: 30, step: 1, floor: 1 }, slider: { min: 1, max: 30, step: 1 } },
} satisfies Record<string, { field: NumberLimits; slider: SliderRange }>;

export const SAVINGS_INPUTS = {
  amount: { field: { min: 500, step: 1000, floor: 100 }, slider: { min: 1000, max: 200000, step: 1000 } },
  expectedReturn: { field: { min: 1, max: 30, step: 0.5, floor: 1 }, slider: { min: 4, max: 24, step: 0.5 } },
  horizon: { field: { min: 1, max: 40, step: 1, floor: 1 }, slider: { min: 1, max: 35, step: 1 } },
} satisfies Record<string, { field: NumberLimits; slider: SliderRange }>;

export const EXPENSES_INPUT = {
  field: { min: 1000, step: 2000, floor: 100 },
  slider: { min: 5000, max: 250000, step: 2500 },
} satisfies { field: NumberLimits; slider: SliderRange };

/** The current month's confirmed spending, whole, when there is any; else a typical figure. */
export function initialMonthlyExpenses(totalExpense: number | null | undefined): number {
  const spent = Number(totalExpense) || 0;
  return spent > 0 ? Math.round(spent) : 30000;
}

// ---- loan ------------------------------------------------------------------------------------------

export interface LoanInput {
  principal: number;
  rate: number;
  tenure: number;
  inMonths: boolean;
}

export interface ScheduleYear {
  year: number;
  principalPaid: number;
  interestPaid: number;
  endingBalance: number;
}

export interface LoanResult {
  instalments: number;
  monthlyRate: number;
  emi: number;
  totalPayment: number;
  totalInterest: number;
  principalShare: number;
  interestShare: number;
  schedule: ScheduleYear[];
}

export function instalmentCount({ tenure, inMonths }: Pick<LoanInput, "tenure" | "inMonths">): number {
  return inMonths ? Math.max(1, tenure) : Math.max(1, tenure * 12);
}

export function loanResult(input: LoanInput): LoanResult {
  const n = instalmentCount(input);
  const i = input.rate / 12 / 100;
  const P = input.principal;
  const growth = (1 + i) ** n;
  const emi = i > 0 ? (P * i * growth) / (growth - 1) : P / n;
  const totalPayment = emi * n;
  const totalInterest = Math.max(0, totalPayment - P);
  const shares = totalPayment > 0;

  const schedule: ScheduleYear[] = [];
  let balance = P;
  for (let year = 1; year <= Math.ceil(n / 12); year += 1) {
    let principalPaid = 0;
    let interestPaid = 0;
    for (let month = 0; month < 12 && balance > 0; month += 1) {
      const interest = balance * i;
      const principalPart = Math.min(balance, emi - interest);
      principalPaid += principalPart;
      interestPaid += interest;
      balance = Math.max(0, balance - principalPart);
    }
    schedule.push({ year, principalPaid: Math.round(principalPaid), interestPaid: Math.round(interestPaid), endingBalance: Math.round(balance) });
    if (balance <= 0) break;
  }

  return {
    instalments: n,
    monthlyRate: i,
    emi,
    totalPayment,
    totalInterest,
    principalShare: shares ? (P / totalPayment) * 100 : 0,
    interestShare: shares ? (totalInterest / totalPayment) * 100 : 0,
    schedule,
  };
}

const DAY_MS = 86_400_000;

/** The worked-out loan as a debt: drawn in full today, next due a 30-day month per instalment ahead. */
export function recordedLoan(name: string, input: LoanInput, baseCurrency: string, now: Date = new Date()): CreateDebtPayload {
  const { instalments, emi } = loanResult(input);
  return {
    name: name === "" ? "Bank Loan" : name,
    principal: input.principal,
    current_balance: input.principal,
    interest_rate: input.rate,
    due_date: todayIso(new Date(now.getTime() + instalments * 30 * DAY_MS)),
    notes: `Monthly EMI: ${formatCurrency(emi, baseCurrency, { unmasked: true })} over ${instalments} months`,
  };
}

// ---- savings ---------------------------------------------------------------------------------------

export type SavingsMode = "sip" | "lumpsum";

export interface SavingsYear {
  year: number;
  invested: number;
  value: number;
}

export interface SavingsResult {
  invested: number;
  value: number;
  gain: number;
  rows: SavingsYear[];
}

export function savingsResult(mode: SavingsMode, amount: number, expectedReturn: number, horizon: number): SavingsResult {
  const r = expectedReturn / 12 / 100;
  const yearly = 1 + expectedReturn / 100;
  // A monthly plan pays at the start of each month; a lump sum compounds once a year.
  const sipValue = (months: number) => (r > 0 ? ((amount * ((1 + r) ** months - 1)) / r) * (1 + r) : amount * months);
  const rows: SavingsYear[] = [];
  for (let year = 1; year <= horizon; year += 1) {
    rows.push(
      mode === "sip"
        ? { year, invested: amount * 12 * year, value: Math.round(sipValue(12 * year)) }
        : { year, invested: amount, value: Math.round(amount * yearly ** year) },
    );
  }
  const invested = mode === "sip" ? amount * horizon * 12 : amount;
  const value = mode === "sip" ? sipValue(horizon * 12) : amount * yearly ** horizon;
  return { invested, value, gain: Math.max(0, value - invested), rows };
}

// ---- emergency runway ------------------------------------------------------------------------------

export type RunwayTone = "emerald" | "blue" | "amber" | "rose";

export interface RunwayBand {
  label: string;
  tone: RunwayTone;
  description: string;
}

const BANDS: readonly (RunwayBand & { from: number })[] = [
  { from: 6, label: "Fortress Runway 🛡️", tone: "emerald", description: "Exceptional security! You can comfortably handle unforeseen circumstances for over 6 months." },
  { from: 3, label: "Healthy Cushion 🟢", tone: "blue", description: "Great liquidity. You have standard safety covering 3 to 6 months of living expenses." },
  { from: 1, label: "Moderate Buffer 🟡", tone: "amber", description: "Adequate for minor emergencies, but prioritize building toward a 3-6 month reserve." },
  { from: -Infinity, label: "Vulnerable 🔴", tone: "rose", description: "Low liquid cash reserve. Aim to deposit surplus cash into your emergency bank fund." },
];

export function runwayBand(months: number): RunwayBand {
  const { label, tone, description } = BANDS.find((band) => months >= band.from) ?? BANDS[BANDS.length - 1];
  return { label, tone, description };
}

export interface Milestone {
  months: number;
  label: string;
  target: number;
  surplus: number;
  achieved: boolean;
}

const MILESTONES: readonly [number, string][] = [
  [3, "3 Months (Basic Safety Cushion)"],
  [6, "6 Months (Recommended Solid Buffer)"],
  [12, "12 Months (Financial Fortress)"],
];

export interface RunwayResult {
  liquid: number;
  liquidAccounts: number;
  months: number;
  band: RunwayBand;
  milestones: Milestone[];
}

/** Bank and cash balances, each in the base currency, against a month's living expenses. */
export function runwayResult(
  accounts: readonly Account[],
  baseCurrency: string,
  rates: readonly ExchangeRateItem[],
  monthlyExpenses: number,
): RunwayResult {
  const liquid = liquidFunds(accounts, baseCurrency, rates);
  const liquidAccounts = accounts.filter((a) => a.is_archived === 0 && (a.type === "bank" || a.type === "cash")).length;
  const months = monthlyExpenses > 0 ? liquid / monthlyExpenses : 0;
  return {
    liquid,
    liquidAccounts,
    months,
    band: runwayBand(months),
    milestones: MILESTONES.map(([count, label]) => {
      const target = count * monthlyExpenses;
      const surplus = liquid - target;
      return { months: count, label, target, surplus, achieved: surplus >= 0 };
    }),
  };
}
