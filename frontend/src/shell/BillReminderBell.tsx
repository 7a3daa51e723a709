import { useEffect, useRef, useState } from "react";
import clsx from "clsx";
import { Bell, BellRing } from "lucide-react";
import { useAppStore } from "../store";
import { BillReminderPopover } from "./BillReminderPopover";
import { bellTitle, overdueCount } from "./billReminderText";

/** The sidebar header's bell: how many reminders are pending, and their pop-over on a click. */
export function BillReminderBell() {
  const reminders = useAppStore((s) => s.billReminders);
  const theme = useAppStore((s) => s.theme);
  const [open, setOpen] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);

  const count = reminders.length;
  const anyOverdue = overdueCount(reminders) > 0;
  const light = theme === "light";

  // A press anywhere outside the bell and its pop-over closes it.
  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: MouseEvent) => {
      if (wrapper.current && !wrapper.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", closeOutside);
    return () => document.removeEventListener("mousedown", closeOutside);
  }, [open]);

  const Icon = count > 0 ? BellRing : Bell;
  return (
    <div ref={wrapper} className="relative">
      <button
        type="button"
        title={bellTitle(count)}
        aria-label={bellTitle(count)}
        aria-expanded={open}
        data-testid="bill-bell"
        onClick={() => setOpen((shown) => !shown)}
        className={clsx(
          "relative rounded-lg p-1.5",
          open
            ? light ? "bg-purple-100 text-purple-700" : "bg-purple-500/20 text-purple-300"
            : count > 0
              ? light ? "text-purple-600 hover:bg-slate-100" : "text-purple-400 hover:bg-zinc-900"
              : light ? "text-slate-500 hover:bg-slate-100" : "text-zinc-400 hover:bg-zinc-900 hover:text-white",
        )}
      >
        <Icon size={16} className={count > 0 ? "animate-pulse" : undefined} data-testid={count > 0 ? "bill-bell-ringing" : "bill-bell-quiet"} />
        {count > 0 && (
          <span
            data-testid="bill-bell-count"
            data-tone={anyOverdue ? "rose" : "purple"}
            className={clsx(
              "absolute -top-1 -right-1 flex h-4 min-w-4 items-center justify-center rounded-full px-1 text-[9px] font-bold text-white",
              anyOverdue ? "bg-rose-500" : "bg-purple-600",
            )}
          >
            {count}
          </span>
        )}
      </button>
      {open && <BillReminderPopover onClose={() => setOpen(false)} />}
    </div>
  );
}
