import { useEffect, useRef, useState } from "react";
import clsx from "clsx";
import { Calculator, CreditCard, ShieldCheck, TrendingUp, type LucideIcon } from "lucide-react";
import { useAppStore } from "../../store";
import { useBaseCurrency } from "../shared/useBaseCurrency";
import { useFormatRefresh } from "../shared/useFormatRefresh";
import { initialMonthlyExpenses, recordedLoan } from "./calculatorModel";
import { LoanCalculator, type LoanState } from "./LoanCalculator";
import { RunwayCalculator } from "./RunwayCalculator";
import { SavingsCalculator, type SavingsState } from "./SavingsCalculator";

type Tab = "emi" | "sip" | "runway";

const TABS: readonly { key: Tab; label: string; icon: LucideIcon }[] = [
  { key: "emi", label: "Loan & EMI", icon: CreditCard },
  { key: "sip", label: "SIP & Compounding", icon: TrendingUp },
  { key: "runway", label: "Emergency Runway", icon: ShieldCheck },
];

const RECORDED_NOTICE_MS = 3000;

export function CalculatorsPage() {
  const baseCurrency = useBaseCurrency();
  const accounts = useAppStore((s) => s.accounts);
  const rates = useAppStore((s) => s.exchangeRates);
  useFormatRefresh();

  const [tab, setTab] = useState<Tab>("emi");
  const [loan, setLoan] = useState<LoanState>({ name: "Home / Personal Loan", principal: 1000000, rate: 8.5, tenure: 5, inMonths: false });
  const [savings, setSavings] = useState<SavingsState>({ mode: "sip", amount: 10000, expectedReturn: 12, horizon: 10 });
  // Taken once, when the page is shown; a month summary arriving later leaves it alone.
  const [expenses, setExpenses] = useState(() => initialMonthlyExpenses(useAppStore.getState().monthSummary?.total_expense));
  const [recorded, setRecorded] = useState(false);
  const noticeTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => () => clearTimeout(noticeTimer.current), []);

  const record = async () => {
    try {
      await useAppStore.getState().createDebt(recordedLoan(loan.name, loan, baseCurrency));
      setRecorded(true);
      clearTimeout(noticeTimer.current);
      noticeTimer.current = setTimeout(() => setRecorded(false), RECORDED_NOTICE_MS);
    } catch (err) {
      console.error("Failed to record the loan:", err);
    }
  };

  return (
    <div className="space-y-6" data-testid="calculators-page">
      <div className="flex items-start gap-3">
        <Calculator size={28} className="mt-1 text-purple-400" />
        <div>
          <h1 className="text-2xl font-black text-white">Financial Calculators &amp; Tools</h1>
          <p className="text-sm text-zinc-400">Plan loans, compound wealth, and audit your emergency runway completely offline.</p>
        </div>
      </div>
      <div className="flex flex-wrap gap-2" role="tablist">
        {TABS.map(({ key, label, icon: Icon }) => (
          <button
            key={key} type="button" role="tab" aria-selected={tab === key} data-testid={`calc-tab-${key}`} onClick={() => setTab(key)}
            className={clsx("flex items-center gap-2 rounded-lg px-4 py-2 text-sm font-bold", tab === key ? "bg-purple-600 text-white" : "bg-zinc-900 text-zinc-400 hover:bg-zinc-800")}
          >
            <Icon size={16} />
            {label}
          </button>
        ))}
      </div>
      {tab === "emi" && (
        <LoanCalculator loan={loan} onLoan={(patch) => setLoan((current) => ({ ...current, ...patch }))} baseCurrency={baseCurrency} recorded={recorded} onRecord={() => void record()} />
      )}
      {tab === "sip" && <SavingsCalculator savings={savings} onSavings={(patch) => setSavings((current) => ({ ...current, ...patch }))} baseCurrency={baseCurrency} />}
      {tab === "runway" && <RunwayCalculator accounts={accounts} rates={rates} baseCurrency={baseCurrency} expenses={expenses} onExpenses={setExpenses} />}
    </div>
  );
}
