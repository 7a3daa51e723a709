import clsx from "clsx";
import { Lock, Moon, Plus, Search, Sun } from "lucide-react";
import { useAppStore } from "../store";
import { activeNavEntryClass } from "../styles/themeClasses";
import { APP_VERSION, LOGO_URL } from "./appInfo";
import { BillReminderBell } from "./BillReminderBell";
import { NAV_ITEMS } from "./navItems";

export interface SidebarProps {
  onOpenQuickTransaction: () => void;
  onOpenCommandPalette: () => void;
}

/**
 * The fixed left column. Its structure is what the theme rules select on: an aside whose page list is
 * a nav of buttons, the active one being the only entry with a "bg-purple-" background class.
 */
export function Sidebar({ onOpenQuickTransaction, onOpenCommandPalette }: SidebarProps) {
  const activeTab = useAppStore((s) => s.activeTab);
  const hasPin = useAppStore((s) => s.settings?.has_pin === true);
  const baseCurrency = useAppStore((s) => s.settings?.base_currency ?? "");
  const theme = useAppStore((s) => s.theme);
  const billReminderCount = useAppStore((s) => s.billReminders.length);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  const setTheme = useAppStore((s) => s.setTheme);
  const lockApp = useAppStore((s) => s.lockApp);

  const light = theme === "light";

  return (
    <aside
      className={clsx(
        "flex h-full w-64 shrink-0 select-none flex-col border-r",
        light ? "border-slate-200 bg-white text-slate-900" : "border-zinc-800 bg-zinc-950 text-zinc-100",
      )}
    >
      <div className={clsx("flex items-center justify-between border-b px-4 py-4", light ? "border-slate-200" : "border-zinc-800")}>
        <div className="flex min-w-0 items-center gap-2.5">
          <div className="h-9 w-9 shrink-0 overflow-hidden rounded-lg">
            <img src={LOGO_URL} alt="Tavrine" className="h-full w-full object-cover" />
          </div>
          <div className="min-w-0">
            <div className="flex items-center gap-1.5">
              <span className="text-base font-black">Tavrine</span>
              <span
                className={clsx(
                  "rounded px-1 py-px text-[10px] font-bold",
                  light ? "bg-purple-50 text-purple-700" : "bg-purple-500/15 text-purple-300",
                )}
              >
                v{APP_VERSION}
              </span>
            </div>
            <div className="flex items-center gap-1.5">
              <span className={clsx("text-[11px] font-extrabold", light ? "text-purple-700" : "text-purple-400")}>
                {baseCurrency} Mode
              </span>
              <span className="h-1.5 w-1.5 rounded-full bg-emerald-500" />
            </div>
          </div>
        </div>
        <div className="flex items-center gap-1">
          {hasPin && (
            <button
              type="button"
              onClick={() => lockApp()}
              title="Lock Tavrine (Ctrl+L)"
              aria-label="Lock Tavrine (Ctrl+L)"
              className={clsx(
                "rounded-lg p-1.5",
                light ? "text-slate-500 hover:bg-slate-100" : "text-zinc-400 hover:bg-zinc-900 hover:text-white",
              )}
            >
              <Lock size={16} />
            </button>
          )}
          <BillReminderBell />
        </div>
      </div>

      <div className="flex flex-col gap-2 px-3 pt-4 pb-2">
        <button
          type="button"
          onClick={onOpenQuickTransaction}
          className="flex w-full items-center gap-2 rounded-lg bg-purple-600 px-3 py-2 text-sm font-bold text-white hover:bg-purple-500"
        >
          <Plus size={16} />
          <span>New Transaction</span>
          <kbd className="ml-auto font-mono text-[10px] opacity-80">Ctrl+N</kbd>
        </button>
        <button
          type="button"
          onClick={onOpenCommandPalette}
          className={clsx(
            "flex w-full items-center gap-2 rounded-lg border px-3 py-2 text-sm",
            light
              ? "border-slate-200 text-slate-700 hover:bg-slate-50"
              : "border-zinc-700/70 text-zinc-300 hover:bg-zinc-900",
          )}
        >
          <Search size={16} />
          <span>Command Palette</span>
          <kbd className="ml-auto font-mono text-[10px] opacity-70">Ctrl+K</kbd>
        </button>
      </div>

      {/* Entries of this height all fit between the buttons above and the theme switch below in the
          window's default height; a shorter window scrolls the list. */}
      <nav className="custom-scrollbar flex min-h-0 flex-1 flex-col gap-0.5 overflow-y-auto px-3 py-2">
        {NAV_ITEMS.map(({ id, label, icon: Icon }) => {
          const active = id === activeTab;
          return (
            <button
              key={id}
              type="button"
              onClick={() => setActiveTab(id)}
              aria-current={active ? "page" : undefined}
              className={clsx(
                "flex w-full items-center gap-3 rounded-lg px-3 py-1.5 text-left text-sm !border-0 !shadow-none",
                active
                  ? [activeNavEntryClass(theme), "font-extrabold", light ? "text-purple-800" : "text-purple-200"]
                  : [
                      "font-normal",
                      light ? "text-slate-600 hover:bg-slate-100" : "text-zinc-400 hover:bg-zinc-900/60",
                    ],
              )}
            >
              <Icon size={17} className={active ? (light ? "text-purple-700" : "text-purple-400") : undefined} />
              <span className="truncate">{label}</span>
              {id === "bills" && billReminderCount > 0 && (
                <span className="ml-auto rounded-full bg-amber-500 px-1.5 py-px text-[10px] font-bold text-white">
                  {billReminderCount}
                </span>
              )}
            </button>
          );
        })}
      </nav>

      <div className={clsx("flex items-center gap-2 border-t px-3 py-3", light ? "border-slate-200" : "border-zinc-800")}>
        <button
          type="button"
          onClick={() => void setTheme(light ? "dark" : "light")}
          title={light ? "Switch to Night Mode (Dark)" : "Switch to Day Mode (Light)"}
          className={clsx(
            "flex flex-1 items-center justify-center gap-2 rounded-lg border px-3 py-2 text-sm",
            light
              ? "border-slate-200 text-slate-700 hover:bg-slate-50"
              : "border-zinc-700/70 text-zinc-300 hover:bg-zinc-900",
          )}
        >
          {light ? <Sun size={16} /> : <Moon size={16} />}
          <span>{light ? "Day Mode" : "Night Mode"}</span>
        </button>
        <span
          className={clsx(
            "rounded-md border px-2 py-1.5 font-mono text-xs font-bold",
            light ? "border-purple-300 text-purple-700" : "border-purple-500/50 text-purple-300",
          )}
        >
          {baseCurrency}
        </span>
      </div>
    </aside>
  );
}
