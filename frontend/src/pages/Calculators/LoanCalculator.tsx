import { useState } from "react";
import { ArrowRight, Check } from "lucide-react";
import { formatCurrency, formatPercent } from "../../format";
import { FigureTiles } from "../shared/FigureTiles";
import { FIELD, LABEL } from "../shared/formStyles";
import { LOAN_INPUTS, loanResult, withReadable, type LoanInput } from "./calculatorModel";
import { NumberSlider, UnreadableNotice } from "./NumberSlider";
import { CalculatorFigure } from "./CalculatorFigure";
import { FIGURE, YearTable } from "./YearTable";

export interface LoanState extends LoanInput {
  name: string;
}

interface LoanCalculatorProps {
  loan: LoanState;
  onLoan: (patch: Partial<LoanState>) => void;
  baseCurrency: string;
  recorded: boolean;
  onRecord: () => void;
}


export function LoanCalculator({ loan, onLoan, baseCurrency, recorded, onRecord }: LoanCalculatorProps) {
  const result = loanResult(loan);
  const money = (value: number) => formatCurrency(value, baseCurrency);
  const tenureInputs = loan.inMonths ? LOAN_INPUTS.tenureMonths : LOAN_INPUTS.tenureYears;
  const [unreadable, setUnreadable] = useState<ReadonlySet<string>>(new Set());
  const readable = (id: string) => (ok: boolean) => setUnreadable((current) => withReadable(current, id, ok));

  return (
    <div className="grid gap-6 xl:grid-cols-[minmax(0,22rem)_minmax(0,1fr)]" data-testid="calc-emi">
      <div className="space-y-5 rounded-2xl border border-zinc-800 bg-zinc-900 p-5">
        <h2 className="font-bold text-white">Loan Parameters</h2>
        <div>
          <label htmlFor="calc-loan-name" className={LABEL}>Loan Purpose / Name</label>
          <input id="calc-loan-name" type="text" data-testid="calc-loan-name" placeholder="e.g. Car Loan, Home Mortgage" value={loan.name} onChange={(event) => onLoan({ name: event.target.value })} className={FIELD} />
        </div>
        <NumberSlider
          id="calc-principal" label={`Principal Amount (${baseCurrency})`} shown={money(loan.principal)} value={loan.principal}
          onChange={(principal) => onLoan({ principal })} onReadable={readable("principal")} {...LOAN_INPUTS.principal}
        />
        <NumberSlider
          id="calc-rate" label="Interest Rate (% p.a.)" shown={`${loan.rate}%`} value={loan.rate}
          onChange={(rate) => onLoan({ rate })} onReadable={readable("rate")} {...LOAN_INPUTS.rate}
        />
        <NumberSlider
          id="calc-tenure" label="Loan Tenure" shown={`${loan.tenure}${loan.inMonths ? " Months" : " Years"}`} value={loan.tenure}
          onChange={(tenure) => onLoan({ tenure })} onReadable={readable("tenure")} {...tenureInputs}
          extra={
            <button type="button" data-testid="calc-tenure-unit" onClick={() => onLoan({ inMonths: !loan.inMonths })} className="font-semibold text-zinc-400 underline hover:text-white">
              Switch to {loan.inMonths ? "Years" : "Months"}
            </button>
          }
        />
        <button
          type="button" data-testid="calc-record" onClick={onRecord} disabled={unreadable.size > 0}
          className="flex w-full items-center justify-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500 disabled:opacity-50"
        >
          {recorded ? (
            <>
              <Check size={16} />
              Added to Debts &amp; Loans!
            </>
          ) : (
            <>
              Record in Debts &amp; Loans Table
              <ArrowRight size={16} />
            </>
          )}
        </button>
      </div>

      {unreadable.size > 0 ? <UnreadableNotice /> : (
        <div className="space-y-6">
          <FigureTiles basis={13}>
            <CalculatorFigure label="Monthly EMI" tone="text-purple-300" testId="calc-emi-value" value={money(result.emi)} caption="Payable each month" />
            <CalculatorFigure label="Total Interest" tone="text-amber-400" testId="calc-total-interest" value={money(result.totalInterest)} caption={<>{formatPercent(result.interestShare)} of total</>} />
            <CalculatorFigure label="Total Payment" tone="text-white" testId="calc-total-payment" value={money(result.totalPayment)} caption="Principal + Interest" />
          </FigureTiles>

          <div className={FIGURE}>
            <div className="mb-2 flex justify-between text-xs font-bold">
              <span className="text-purple-400" data-testid="calc-principal-share">Principal: {formatPercent(result.principalShare)}</span>
              <span className="text-amber-400" data-testid="calc-interest-share">Interest: {formatPercent(result.interestShare)}</span>
            </div>
            <div className="flex h-3 overflow-hidden rounded-full bg-zinc-800">
              <div className="h-full bg-purple-500" style={{ width: `${result.principalShare}%` }} />
              <div className="h-full bg-amber-500" style={{ width: `${result.interestShare}%` }} />
            </div>
          </div>

          <YearTable
            title="Year-by-Year Amortization Schedule"
            aside={<span className="text-xs text-zinc-400" data-testid="calc-instalments">{result.instalments} Months</span>}
            columns={["Principal Paid", "Interest Paid", "Ending Balance"]}
            rowTestId="calc-schedule-row"
            rows={result.schedule.map((row) => ({
              year: row.year,
              cells: [money(row.principalPaid), money(row.interestPaid), money(row.endingBalance)],
            }))}
          />
        </div>
      )}
    </div>
  );
}
