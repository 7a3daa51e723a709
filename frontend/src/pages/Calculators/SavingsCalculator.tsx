import { useState } from "react";
import clsx from "clsx";
import { formatCurrency } from "../../format";
import { FigureTiles } from "../shared/FigureTiles";
import { SAVINGS_INPUTS, savingsResult, withReadable, type SavingsMode } from "./calculatorModel";
import { NumberSlider, UnreadableNotice } from "./NumberSlider";
import { CalculatorFigure } from "./CalculatorFigure";
import { YearTable } from "./YearTable";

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
            <CalculatorFigure label="Total Invested" tone="text-white" testId="calc-invested" value={money(result.invested)} caption="Your capital" />
            <CalculatorFigure label="Wealth Gain (Est.)" tone="text-emerald-400" testId="calc-gain" value={<>+{money(result.gain)}</>} caption="Compounding interest" />
            <CalculatorFigure label="Total Corpus" tone="text-purple-300" testId="calc-corpus" value={money(result.value)} caption={<>At year {savings.horizon}</>} />
          </FigureTiles>
          <YearTable
            title="Yearly Compounding Progression"
            aside={<span className="text-xs text-zinc-400">{savings.expectedReturn}% CAGR</span>}
            columns={["Invested Capital", "Future Value", "Unrealized Gain"]}
            rowTestId="calc-savings-row"
            rows={result.rows.map((row) => ({
              year: row.year,
              cells: [money(row.invested), money(row.value), `+${money(Math.max(0, row.value - row.invested))}`],
              lastCellClassName: "text-emerald-400",
            }))}
          />
        </div>
      )}
    </div>
  );
}
