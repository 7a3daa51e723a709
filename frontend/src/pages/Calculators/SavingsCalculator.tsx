import { useState } from "react";
import clsx from "clsx";
import { formatCurrency } from "../../format";
import { FigureTiles } from "../shared/FigureTiles";
import { SAVINGS_INPUTS, savingsResult, withReadable, type SavingsMode } from "./calculatorModel";
import { NumberSlider, UnreadableNotice } from "./NumberSlider";

export interface SavingsState {
  mode: SavingsMode;
  amount: number;
  expectedReturn: number;
  horizon: number;
}

interface SavingsCalculatorProps {
  savings: SavingsState;
  onSavings: (patch: Partial<SavingsState>) => void;
  baseCurrency: string;
}

const FIGURE = "rounded-2xl border border-zinc-800 bg-zinc-900 p-5";

export function SavingsCalculator({ savings, onSavings, baseCurrency }: SavingsCalculatorProps) {
  const result = savingsResult(savings.mode, savings.amount, savings.expectedReturn, savings.horizon);
  const money = (value: number) => formatCurrency(value, baseCurrency);
  const [unreadable, setUnreadable] = useState<ReadonlySet<string>>(new Set());
  const readable = (id: string) => (ok: boolean) => setUnreadable((current) => withReadable(current, id, ok));
  const modes: readonly [SavingsMode, string][] = [["sip", "Monthly SIP"], ["lumpsum", "One-time"]];

  return (
    <div className="grid gap-6 xl:grid-cols-[minmax(0,22rem)_minmax(0,1fr)]" data-testid="calc-sip">
      <div className="space-y-5 rounded-2xl border border-zinc-800 bg-zinc-900 p-5">
        <h2 className="font-bold text-white">Investment Strategy</h2>
        <div className="flex gap-2">
          {modes.map(([mode, label]) => (
            <button
              key={mode} type="button" data-testid={`calc-mode-${mode}`} aria-pressed={savings.mode === mode} onClick={() => onSavings({ mode })}
              className={clsx("flex-1 rounded-lg border px-3 py-2 text-sm font-bold", savings.mode === mode ? "border-purple-500 bg-purple-500/15 text-white" : "border-zinc-700 text-zinc-400 hover:bg-zinc-800")}
            >
              {label}
            </button>
          ))}
        </div>
        <NumberSlider
          id="calc-amount" label={`${savings.mode === "sip" ? "Monthly Investment" : "Initial Lumpsum"} (${baseCurrency})`}
          shown={money(savings.amount)} value={savings.amount} onChange={(amount) => onSavings({ amount })} onReadable={readable("amount")} {...SAVINGS_INPUTS.amount}
        />
        <NumberSlider
          id="calc-return" label="Expected Annual Return (% p.a.)" shown={`${savings.expectedReturn}%`} value={savings.expectedReturn}
          onChange={(expectedReturn) => onSavings({ expectedReturn })} onReadable={readable("return")} {...SAVINGS_INPUTS.expectedReturn}
        />
        <NumberSlider
          id="calc-horizon" label="Investment Horizon" shown={`${savings.horizon} Years`} value={savings.horizon}
          onChange={(horizon) => onSavings({ horizon })} onReadable={readable("horizon")} {...SAVINGS_INPUTS.horizon}
        />
      </div>

      {unreadable.size > 0 ? <UnreadableNotice /> : (
        <div className="space-y-6">
          <FigureTiles basis={13}>
            <div className={FIGURE}>
              <p className="text-xs font-semibold text-zinc-400">Total Invested</p>
              <p className="mt-2 whitespace-nowrap text-xl font-black text-white" data-testid="calc-invested">{money(result.invested)}</p>
              <p className="text-xs text-zinc-500">Your capital</p>
            </div>
            <div className={FIGURE}>
              <p className="text-xs font-semibold text-zinc-400">Wealth Gain (Est.)</p>
              <p className="mt-2 whitespace-nowrap text-xl font-black text-emerald-400" data-testid="calc-gain">+{money(result.gain)}</p>
              <p className="text-xs text-zinc-500">Compounding interest</p>
            </div>
            <div className={FIGURE}>
              <p className="text-xs font-semibold text-zinc-400">Total Corpus</p>
              <p className="mt-2 whitespace-nowrap text-xl font-black text-purple-300" data-testid="calc-corpus">{money(result.value)}</p>
              <p className="text-xs text-zinc-500">At year {savings.horizon}</p>
            </div>
          </FigureTiles>
          <div className={FIGURE}>
            <div className="mb-3 flex items-center justify-between">
              <h3 className="font-bold text-white">Yearly Compounding Progression</h3>
              <span className="text-xs text-zinc-400">{savings.expectedReturn}% CAGR</span>
            </div>
            {/* The scroll bar runs in the card's padding, clear of the right-hand figures. */}
            <div className="custom-scrollbar -mr-5 max-h-80 overflow-y-auto pr-6">
              <table className="w-full text-sm">
                <thead className="text-left text-xs text-zinc-500">
                  <tr>
                    <th className="py-2">Year</th>
                    <th className="py-2 text-right">Invested Capital</th>
                    <th className="py-2 text-right">Future Value</th>
                    <th className="py-2 text-right">Unrealized Gain</th>
                  </tr>
                </thead>
                <tbody className="whitespace-nowrap">
                  {result.rows.map((row) => (
                    <tr key={row.year} data-testid="calc-savings-row" className="border-t border-zinc-800 text-zinc-200">
                      <td className="py-2">Year {row.year}</td>
                      <td className="py-2 text-right">{money(row.invested)}</td>
                      <td className="py-2 text-right">{money(row.value)}</td>
                      <td className="py-2 text-right text-emerald-400">+{money(Math.max(0, row.value - row.invested))}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          </div>
        </div>
      )}
    </div>
  );
}
