import { useRef, useState } from "react";
import clsx from "clsx";
import { Calendar, Check, CheckCircle2, CreditCard, Loader2, RefreshCw, Settings, X } from "lucide-react";
import { formatCurrency, formatDate } from "../format";
import { useDialogFocus } from "../pages/shared/dialogFocus";
import { useFormatRefresh } from "../pages/shared/useFormatRefresh";
import { baseCurrencyOf, useAppStore } from "../store";
import { currencyOfBill } from "../store/billCurrency";
import type { BillReminder, Id, PageId } from "../store/types";
import { desktopAlertStatus, popoverSubtitle, reminderBadge, reminderTone, type ReminderTone } from "./billReminderText";

// The theme layer repaints every "rounded-xl" box alike, so the coloured cards round themselves otherwise.
const CARD_TONE: Record<ReminderTone, string> = {
  rose: "rounded-[0.75rem] border-rose-500/40 bg-rose-500/10",
  purple: "rounded-[0.75rem] border-purple-500/40 bg-purple-500/10",
  neutral: "rounded-xl border-zinc-800 bg-zinc-950",
};

const BADGE_TONE: Record<ReminderTone, string> = {
  rose: "bg-rose-500/20 text-rose-300",
  purple: "bg-purple-500/20 text-purple-300",
  neutral: "bg-zinc-800 text-zinc-300",
};

const LINK = "text-xs font-semibold text-purple-400 hover:text-purple-300";

export function BillReminderPopover({ onClose }: { onClose: () => void }) {
  const reminders = useAppStore((s) => s.billReminders);
  const bills = useAppStore((s) => s.bills);
  const accounts = useAppStore((s) => s.accounts);
  const settings = useAppStore((s) => s.settings);
  const checkDueReminders = useAppStore((s) => s.checkDueReminders);
  const markBillPaid = useAppStore((s) => s.markBillPaid);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  useFormatRefresh();
  // Not modal: a press outside closes it (the bell's own rule) and the focus goes where it was pressed.
  const panel = useRef<HTMLDivElement>(null);
  useDialogFocus(panel, { onEscape: onClose, modal: false });

  const [refreshing, setRefreshing] = useState(false);
  const [payingBillId, setPayingBillId] = useState<Id | null>(null);
  const baseCurrency = baseCurrencyOf(settings);
  const alertStatus = desktopAlertStatus(settings);

  const goTo = (page: PageId) => {
    onClose();
    setActiveTab(page);
  };

  const refresh = async () => {
    setRefreshing(true);
    try {
      await checkDueReminders();
    } finally {
      setRefreshing(false);
    }
  };

  // The store records a failure; the bell shows nothing of it, and the bill simply stays listed.
  const pay = async (reminder: BillReminder) => {
    setPayingBillId(reminder.bill_id);
    try {
      await markBillPaid(reminder.bill_id);
    } catch {
      // recorded in the store's error
    } finally {
      setPayingBillId(null);
    }
  };

  return (
    <div
      ref={panel}
      role="dialog"
      aria-labelledby="bill-popover-title"
      tabIndex={-1}
      data-testid="bill-popover"
      className="fixed top-4 left-[16.5rem] z-50 flex max-h-[85vh] w-96 flex-col overflow-hidden rounded-2xl border border-zinc-800 bg-zinc-900 text-zinc-100 shadow-2xl outline-none"
    >
      <div className="flex items-start justify-between gap-3 border-b border-zinc-800 px-4 py-3">
        <div>
          <h2 id="bill-popover-title" className="text-base font-bold text-white">
            Bill Reminders
          </h2>
          <p className="text-xs text-zinc-400" data-testid="bill-popover-subtitle">
            {popoverSubtitle(reminders.length)}
          </p>
        </div>
        <div className="flex items-center gap-1">
          <button
            type="button"
            title="Refresh reminders"
            aria-label="Refresh reminders"
            disabled={refreshing}
            data-testid="bill-popover-refresh"
            onClick={() => void refresh()}
            className="rounded-lg p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-white disabled:opacity-50"
          >
            <RefreshCw size={14} className={refreshing ? "animate-spin" : undefined} />
          </button>
          <button type="button" title="Close" aria-label="Close" data-testid="bill-popover-close" onClick={onClose} className="rounded-lg p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-white">
            <X size={14} />
          </button>
        </div>
      </div>

      <div className="flex items-center justify-between border-b border-zinc-800 px-4 py-2 text-xs">
        <span className="flex items-center gap-1.5 text-zinc-400" data-testid="bill-popover-status">
          Desktop Alerts:
          {alertStatus ? (
            <>
              <span className="font-semibold text-emerald-400">{alertStatus}</span>
              <span className="h-1.5 w-1.5 animate-pulse rounded-full bg-emerald-500" />
            </>
          ) : (
            <span className="font-semibold text-zinc-500">Disabled</span>
          )}
        </span>
        <button type="button" data-testid="bill-popover-configure" onClick={() => goTo("settings")} className={LINK}>
          Configure
        </button>
      </div>

      <div className="custom-scrollbar min-h-0 flex-1 space-y-2 overflow-y-auto p-3">
        {reminders.length === 0 ? (
          <div className="flex flex-col items-center px-4 py-8 text-center" data-testid="bill-popover-empty">
            <CheckCircle2 size={32} className="mb-2 text-emerald-500" />
            <p className="text-sm font-bold text-white">No Pending Reminders</p>
            <p className="mt-1 text-xs text-zinc-400">
              No bills are currently overdue, due today, or due tomorrow. Notifications will appear here and trigger OS desktop
              alerts in advance.
            </p>
          </div>
        ) : (
          reminders.map((reminder) => {
            const tone = reminderTone(reminder);
            const paying = payingBillId === reminder.bill_id;
            return (
              <div key={reminder.bill_id} className={clsx("border p-3", CARD_TONE[tone])} data-testid="bill-reminder" data-bill-id={reminder.bill_id} data-tone={tone}>
                <div className="flex items-start justify-between gap-3">
                  <div className="min-w-0">
                    <div className="flex flex-wrap items-center gap-2">
                      <span className="text-sm font-bold break-words text-white">{reminder.bill_name}</span>
                      <span className={clsx("rounded px-1.5 py-px text-[10px] font-bold", BADGE_TONE[tone])} data-testid="bill-reminder-badge">
                        {reminderBadge(reminder)}
                      </span>
                    </div>
                    <div className="mt-1 flex flex-wrap items-center gap-x-3 text-xs text-zinc-400" data-testid="bill-reminder-details">
                      <span className="flex items-center gap-1">
                        <Calendar size={12} />
                        {formatDate(reminder.due_date)}
                      </span>
                      {reminder.account_name !== null && (
                        <span className="flex items-center gap-1">
                          <CreditCard size={12} />
                          {reminder.account_name}
                        </span>
                      )}
                    </div>
                  </div>
                  <span className="shrink-0 text-sm font-black text-white" data-testid="bill-reminder-amount">
                    {formatCurrency(reminder.amount, currencyOfBill(reminder.bill_id, bills, accounts, baseCurrency))}
                  </span>
                </div>
                <div className="mt-2 flex items-center justify-end gap-2">
                  <button type="button" data-testid="bill-reminder-view" onClick={() => goTo("bills")} className={LINK}>
                    View in Bills
                  </button>
                  <button
                    type="button"
                    disabled={paying}
                    data-testid="bill-reminder-pay"
                    onClick={(event) => {
                      event.stopPropagation();
                      void pay(reminder);
                    }}
                    className="flex items-center gap-1 rounded-lg bg-emerald-600 px-2.5 py-1 text-xs font-bold text-white hover:bg-emerald-500 disabled:opacity-50"
                  >
                    {paying ? <Loader2 size={12} className="animate-spin" /> : <Check size={12} />}
                    Mark Paid
                  </button>
                </div>
              </div>
            );
          })
        )}
      </div>

      <div className="flex items-center justify-between border-t border-zinc-800 px-4 py-2.5">
        <button type="button" data-testid="bill-popover-manage" onClick={() => goTo("bills")} className={LINK}>
          Manage All Bills
        </button>
        <button type="button" data-testid="bill-popover-settings" onClick={() => goTo("settings")} className={clsx(LINK, "flex items-center gap-1")}>
          <Settings size={12} />
          Alert Settings
        </button>
      </div>
    </div>
  );
}
