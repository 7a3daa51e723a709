// The health card's figures: four indicators from the store's collections, the score they add up
// to, and its grade. Pure, so that every band edge can be pinned down in a table.
import { addFigures } from "../format/money";
import { convertBalance } from "../store/exchangeRate";
import type {
  Account,
  DebtItem,
  ExchangeRateItem,
  InvestmentHolding,
  MonthSummary,
  NetWorthSummary,
} from "../store/types";
import { liquidFunds } from "./liquidFunds";

export interface HealthSources {
  accounts: readonly Account[];
  monthSummary: MonthSummary | null;
  netWorthSummary: NetWorthSummary | null;
  debts: readonly DebtItem[];
  holdings: readonly InvestmentHolding[];
  baseCurrency: string;
  exchangeRates: readonly ExchangeRateItem[];
}

export interface HealthInputs {
  income: number;
  expense: number;
  /** Bank and cash balances, in the base currency. */
  liquid: number;
  debt: number;
  /** Net worth, with 1 standing in for a missing or zero figure so that shares stay defined. */
  netWorth: number;
  /** Value of the open holdings, in the base currency. */
  invested: number;
}

export interface HealthIndicators {
  savingsRate: number;
  runwayMonths: number;
  debtBurden: number;
  investedShare: number;
}

export interface HealthGrade {
  grade: string;
  label: string;
  color: { dark: string; light: string };
}

/** The monthly spending assumed while this month has none recorded. */
export const DEFAULT_SPEND_BASIS = 25000;

const num = (value: unknown) => Number(value ?? 0) || 0;

export function healthInputs(sources: HealthSources): HealthInputs {
  const { baseCurrency, exchangeRates } = sources;
  let debt = 0;
  for (const item of sources.debts) if (item.is_active === 1) debt += num(item.current_balance);
  const values: number[] = [];
  for (const holding of sources.holdings) {
    if (holding.is_archived !== 0) continue;
    values.push(convertBalance(num(holding.quantity) * num(holding.last_price), holding.currency, baseCurrency, exchangeRates));
  }
  const invested = addFigures(values);
  return {
    income: num(sources.monthSummary?.total_income),
    expense: num(sources.monthSummary?.total_expense),
    liquid: liquidFunds(sources.accounts, baseCurrency, exchangeRates),
    debt,
    netWorth: num(sources.netWorthSummary?.net_worth) || 1,
    invested,
  };
}

export function healthIndicators({ income, expense, liquid, debt, netWorth, invested }: HealthInputs): HealthIndicators {
  const spendBasis = expense > 0 ? expense : DEFAULT_SPEND_BASIS;
  return {
    savingsRate: income > 0 ? Math.max(0, ((income - expense) / income) * 100) : 0,
    runwayMonths: liquid / spendBasis,
    debtBurden: netWorth > 0 ? (debt / (netWorth + debt)) * 100 : 0,
    investedShare: netWorth > 0 ? (invested / netWorth) * 100 : 0,
  };
}

/** 50 plus the four steps, kept within 10..100. */
export function healthScore(inputs: HealthInputs): number {
  const { savingsRate: s, runwayMonths: r, debtBurden: p, investedShare: n } = healthIndicators(inputs);
  let score = 50;

  if (s >= 40) score += 30;
  else if (s >= 20) score += 20;
  else if (s >= 10) score += 10;
  else if (inputs.income > 0 && inputs.expense > inputs.income) score -= 15;

  if (r >= 6) score += 30;
  else if (r >= 3) score += 20;
  else if (r >= 1) score += 10;
  else score -= 10;

  if (inputs.debt === 0) score += 20;
  else if (p < 20) score += 15;
  else if (p < 40) score += 5;
  else score -= 15;

  if (n >= 20) score += 20;
  else if (n > 0) score += 10;

  return Math.min(100, Math.max(10, score));
}

const GRADES: ReadonlyArray<{ min: number } & HealthGrade> = [
  {
    min: 90, grade: "A+", label: "Financial Fortress",
    color: {
      dark: "text-emerald-400 border-emerald-500/30 bg-emerald-950/40",
      light: "bg-white text-emerald-700 border-emerald-300 shadow-sm",
    },
  },
  {
    min: 75, grade: "A", label: "Healthy & Solid",
    color: {
      dark: "text-purple-400 border-purple-500/30 bg-purple-950/40",
      light: "bg-white text-purple-700 border-purple-300 shadow-sm",
    },
  },
  {
    min: 60, grade: "B", label: "Stable Growth",
    color: {
      dark: "text-blue-400 border-blue-500/30 bg-blue-950/40",
      light: "bg-white text-blue-700 border-blue-300 shadow-sm",
    },
  },
  {
    min: 40, grade: "C", label: "Needs Optimization",
    color: {
      dark: "text-amber-400 border-amber-500/30 bg-amber-950/40",
      light: "bg-white text-amber-700 border-amber-300 shadow-sm",
    },
  },
  {
    min: -Infinity, grade: "D", label: "High Fragility",
    color: {
      dark: "text-rose-400 border-rose-500/30 bg-rose-950/40",
      light: "bg-white text-rose-700 border-rose-300 shadow-sm",
    },
  },
];

export function healthGrade(score: number): HealthGrade {
  const { grade, label, color } = GRADES.find((band) => score >= band.min) ?? GRADES[GRADES.length - 1];
  return { grade, label, color };
}

// The tiles' captions have bands of their own, independent of the score's.

export function savingsCaption(savingsRate: number): string {
  if (savingsRate >= 30) return "High savings";
  return savingsRate >= 15 ? "Moderate" : "Low savings";
}

export function runwayCaption(runwayMonths: number): string {
  if (runwayMonths >= 6) return "Fortress buffer";
  return runwayMonths >= 3 ? "Safe buffer" : "Vulnerable buffer";
}

export function debtCaption(debt: number, debtBurden: number): string {
  if (debt === 0) return "Zero debt 👏";
  return debtBurden < 20 ? "Low leverage" : "High leverage";
}
