import { useState } from "react";
import clsx from "clsx";
import { CircleCheck } from "lucide-react";
import { formatCurrency, formatNumber } from "../../format";
import type { Account, ExchangeRateItem } from "../../store/types";
import { EXPENSES_INPUT, runwayResult, type RunwayTone } from "./calculatorModel";
import { NumberSlider, UnreadableNotice } from "./NumberSlider";

const TONE: Record<RunwayTone, string> = {
  emerald: "border-emerald-500/40 bg-emerald-500/10 text-emerald-400",
  blue: "border-blue-500/40 bg-blue-500/10 text-blue-400",
  amber: "border-amber-500/40 bg-amber-500/10 text-amber-400",
  rose: "border-rose-500/40 bg-rose-500/10 text-rose-400",
};

interface RunwayCalculatorProps {
  accounts: readonly Account[];
  rates: readonly ExchangeRateItem[];
  baseCurrency: string;
  expenses: number;
  onExpenses: (value: number) => void;
}

export function RunwayCalculator({ accounts, rates, baseCurrency, expenses, onExpenses }: RunwayCalculatorProps) {
  const result = runwayResult(accounts, baseCurrency, rates, expenses);
  const money = (value: number) => formatCurrency(value, baseCurrency);
  const [readable, setReadable] = useState(true);

  return (
    <div className="grid gap-6 xl:grid-cols-[minmax(0,22rem)_minmax(0,1fr)]" data-testid="calc-runway">
      <div className="space-y-5 rounded-2xl border border-zinc-800 bg-zinc-900 p-5">
        <h2 className="font-bold text-white">Emergency Liquid Cash Audit</h2>
        <p className="text-xs text-zinc-400">
          Based on your active bank accounts and cash in hand in Tavrine, this calculator evaluates your safety runway in case of sudden income disruption.
        </p>
        <div className="rounded-xl border border-zinc-800 bg-zinc-950 p-4">
          <p className="text-xs font-semibold text-zinc-400">Current Liquid Balance (Bank + Cash)</p>
          <p className="mt-1 text-2xl font-black text-emerald-400" data-testid="calc-liquid">{money(result.liquid)}</p>
          <p className="text-xs text-zinc-500" data-testid="calc-liquid-count">Extracted from {result.liquidAccounts} active liquid accounts.</p>
        </div>
        <NumberSlider
          id="calc-expenses" label={`Monthly Living Expenses (${baseCurrency})`} shown={money(expenses)} value={expenses}
          onChange={onExpenses} onReadable={setReadable} {...EXPENSES_INPUT}
        />
      </div>

      {!readable ? <UnreadableNotice /> : (
        <div className="space-y-6">
          <div className={clsx("rounded-2xl border p-5", TONE[result.band.tone])} data-testid="calc-band" data-tone={result.band.tone}>
            <p className="text-xs font-semibold opacity-80">Runway Assessment</p>
            <p className="mt-1 text-xl font-black" data-testid="calc-band-label">{result.band.label}</p>
            <p className="mt-2 text-3xl font-black" data-testid="calc-runway-months">{formatNumber(result.months, 1)}</p>
            <p className="text-xs font-semibold">Months of Survival</p>
            <p className="mt-2 text-sm">{result.band.description}</p>
          </div>
          <div className="rounded-2xl border border-zinc-800 bg-zinc-900 p-5">
            <h3 className="mb-3 font-bold text-white">Benchmark Safety Milestones</h3>
            <ul className="space-y-2">
              {result.milestones.map((milestone) => (
                <li key={milestone.months} data-testid="calc-milestone" className="flex items-center justify-between gap-3 rounded-xl border border-zinc-800 bg-zinc-950 px-4 py-3">
                  <div>
                    <p className="text-sm font-bold text-white">{milestone.label}</p>
                    <p className="text-xs text-zinc-500">Target: {money(milestone.target)}</p>
                  </div>
                  {milestone.achieved ? (
                    <span className="flex items-center gap-1 text-xs font-bold text-emerald-400">
                      <CircleCheck size={14} />
                      Achieved (+{money(milestone.surplus)})
                    </span>
                  ) : (
                    <span className="text-xs font-bold text-amber-400">Need {money(-milestone.surplus)} more</span>
                  )}
                </li>
              ))}
            </ul>
          </div>
        </div>
      )}
    </div>
  );
}
