import { useState } from "react";
import clsx from "clsx";
import { Receipt } from "lucide-react";
import { formatCount, formatDate, todayIso } from "../format";
import { errorMessage, useAppStore } from "../store";
import { dashboardCard, type CardData } from "./dashboardCard";
import type { BillItem } from "../store/types";
import { cardClass, headingText, linkClass, mutedText } from "./cardStyles";
import { useMaskedAmount } from "../pages/shared/useMaskedAmount";
import { useBaseCurrency } from "../pages/shared/useBaseCurrency";
import { billCurrency } from "../store/billCurrency";

const HORIZON_DAYS = 30;
const SHOWN_BILLS = 3;

/** Unpaid bills due by today + 30 calendar days, in store order (so overdue ones lead). */
export function billsDueWithin(bills: readonly BillItem[], today: Date = new Date()): BillItem[] {
  const end = new Date(today.getFullYear(), today.getMonth(), today.getDate() + HORIZON_DAYS);
  const horizon = todayIso(end);
  return bills.filter((bill) => bill.is_paid === 0 && bill.due_date <= horizon);
}

// The accounts tell the currency of a bill paid from the default account.
const READS = ["bills", "accounts"] as const;

function UpcomingBillsCard({ bills, accounts }: CardData<typeof READS>) {
  const theme = useAppStore((s) => s.theme);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  const markBillPaid = useAppStore((s) => s.markBillPaid);
  const masked = useMaskedAmount();
  const baseCurrency = useBaseCurrency();
  // One bill at a time: a second payment takes the mark over, and the first to end clears it.
  const [payingId, setPayingId] = useState<number | null>(null);

  const unpaidCount = bills.filter((bill) => bill.is_paid === 0).length;
  const due = billsDueWithin(bills).slice(0, SHOWN_BILLS);

  const pay = async (id: number) => {
    setPayingId(id);
    try {
      await markBillPaid(id);
    } catch (err) {
      window.alert(errorMessage(err));
    } finally {
      setPayingId(null);
    }
  };

  return (
    <section className={cardClass(theme)} data-testid="upcoming-bills">
      <div className="mb-4 flex items-center justify-between">
        <h3 className={clsx("flex items-center gap-2 text-base font-bold", headingText(theme))}>
          <Receipt size={16} className="text-amber-500" />
          Upcoming Bills (Next 30 Days)
        </h3>
        <button type="button" onClick={() => setActiveTab("bills")} className={linkClass(theme)}>
          View all ({formatCount(unpaidCount)}) →
        </button>
      </div>
      {due.length === 0 ? (
        <div className={clsx("py-4 text-center text-sm", mutedText(theme))}>
          <p>No bills due in the next 30 days.</p>
          <button type="button" onClick={() => setActiveTab("bills")} className={clsx("mt-1", linkClass(theme))}>
            Manage bills →
          </button>
        </div>
      ) : (
        <ul className="space-y-3">
          {due.map((bill) => (
            <li key={bill.id} className="flex items-center gap-3" data-testid={`bill-row-${bill.id}`}>
              <div className="min-w-0 flex-1">
                <div className="flex items-center gap-2">
                  <span className={clsx("truncate text-sm font-bold", headingText(theme))} title={bill.name}>
                    {bill.name}
                  </span>
                  {bill.is_overdue && (
                    <span className="shrink-0 rounded bg-rose-500/15 px-1.5 py-px text-[10px] font-bold text-rose-500">Overdue</span>
                  )}
                </div>
                {/* The account gives way with "…"; the due date always shows whole. */}
                <div className={clsx("flex min-w-0 gap-1 text-xs", mutedText(theme))}>
                  <span className="shrink-0 whitespace-nowrap">
                    Due: <strong className={bill.is_overdue ? "text-rose-500" : undefined}>{formatDate(bill.due_date)}</strong>
                  </span>
                  {bill.account_name && (
                    <span className="truncate" title={bill.account_name}>
                      • {bill.account_name}
                    </span>
                  )}
                </div>
              </div>
              <span className={clsx("shrink-0 whitespace-nowrap text-sm font-black", headingText(theme))}>{masked(bill.amount, billCurrency(bill, accounts, baseCurrency))}</span>
              <button
                type="button"
                onClick={() => void pay(bill.id)}
                disabled={payingId === bill.id}
                className="shrink-0 rounded-lg bg-purple-600 px-3 py-1 text-xs font-bold text-white hover:bg-purple-500 disabled:opacity-50"
              >
                Pay
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

export const upcomingBillsCard = dashboardCard(READS, UpcomingBillsCard);
