import clsx from "clsx";
import { ArrowDownLeft, ArrowLeftRight, ArrowUpRight } from "lucide-react";
import { formatDate } from "../format";
import { useAppStore } from "../store";
import type { Transaction } from "../store/types";
import { cardClass, headingText, linkClass, mutedText } from "./cardStyles";
import { useMaskedAmount } from "../pages/shared/useMaskedAmount";

const RECENT_COUNT = 5;

const LOOK = {
  income: { icon: ArrowUpRight, tone: "text-emerald-500", badge: "bg-emerald-500/15", sign: "+" },
  transfer: { icon: ArrowLeftRight, tone: "text-blue-500", badge: "bg-blue-500/15", sign: "⇄ " },
  other: { icon: ArrowDownLeft, tone: "text-red-500", badge: "bg-red-500/15", sign: "-" },
};

export function transactionTitle(txn: Transaction): string {
  if (txn.type === "transfer") return `Transfer to ${txn.transfer_to_account_name || "Account"}`;
  return txn.category_name || "Uncategorized";
}

/** The five latest transactions, unconfirmed ones included, as the store lists them. */
export function RecentTransactionsCard() {
  const theme = useAppStore((s) => s.theme);
  const transactions = useAppStore((s) => s.transactions);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  const masked = useMaskedAmount();
  const recent = transactions.slice(0, RECENT_COUNT);
  const light = theme === "light";

  return (
    <section className={cardClass(theme)} data-testid="recent-transactions">
      <div className="mb-4 flex items-center justify-between">
        <h3 className={clsx("text-base font-bold", headingText(theme))}>Recent Transactions</h3>
        <button type="button" onClick={() => setActiveTab("transactions")} className={linkClass(theme)}>
          View all transactions →
        </button>
      </div>
      {recent.length === 0 ? (
        <div className={clsx("rounded-xl border border-dashed p-6 text-center text-sm", light ? "border-slate-300" : "border-zinc-700", mutedText(theme))}>
          No recent transactions recorded yet.
        </div>
      ) : (
        <ul className="space-y-2">
          {recent.map((txn) => {
            const look = txn.type === "income" ? LOOK.income : txn.type === "transfer" ? LOOK.transfer : LOOK.other;
            const Icon = look.icon;
            return (
              <li key={txn.id} className="flex items-center gap-3">
                <div className={clsx("flex h-9 w-9 shrink-0 items-center justify-center rounded-lg", look.badge, look.tone)}>
                  <Icon size={16} />
                </div>
                <div className="min-w-0 flex-1">
                  <div className={clsx("truncate text-sm font-bold", headingText(theme))} title={transactionTitle(txn)}>
                    {transactionTitle(txn)}
                  </div>
                  {/* The account and the note give way with "…"; the date always shows whole. */}
                  <div className={clsx("flex min-w-0 gap-1 text-xs", mutedText(theme))}>
                    <span className="truncate" title={txn.account_name}>{txn.account_name}</span>
                    <span className="shrink-0 whitespace-nowrap">• {formatDate(txn.txn_date)}</span>
                    {txn.note && <span className="truncate" title={txn.note}>• {txn.note}</span>}
                  </div>
                </div>
                <div className={clsx("shrink-0 whitespace-nowrap text-sm font-black", look.tone)}>
                  {look.sign}
                  {masked(txn.amount, txn.account_currency)}
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
