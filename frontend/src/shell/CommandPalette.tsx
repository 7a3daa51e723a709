import { useEffect, useMemo, useState, type KeyboardEvent, type MouseEvent } from "react";
import clsx from "clsx";
import { Search } from "lucide-react";
import { errorMessage, useAppStore } from "../store";
import { ModalOverlay } from "../pages/shared/DialogFrame";
import { buildPaletteItems, matchPaletteItems, type PaletteItem } from "./CommandPaletteItems";

export interface CommandPaletteProps {
  isOpen: boolean;
  onClose: () => void;
  onOpenNewTransaction: () => void;
}

function KeyHint({ keys, label, light }: { keys: string; label: string; light: boolean }) {
  return (
    <span className="flex items-center gap-1">
      <kbd className={clsx("rounded px-1.5 py-px font-mono text-[10px] font-bold", light ? "bg-slate-200 text-slate-700" : "bg-zinc-800 text-zinc-300")}>
        {keys}
      </kbd>
      <span>{label}</span>
    </span>
  );
}

/** The keyboard launcher: one field searching actions, pages, accounts and holdings. */
export function CommandPalette({ isOpen, onClose, onOpenNewTransaction }: CommandPaletteProps) {
  const theme = useAppStore((s) => s.theme);
  const accounts = useAppStore((s) => s.accounts);
  const holdings = useAppStore((s) => s.holdings);
  const isPrivacyMode = useAppStore((s) => s.isPrivacyMode);
  const setTheme = useAppStore((s) => s.setTheme);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  const lockApp = useAppStore((s) => s.lockApp);
  const createBackup = useAppStore((s) => s.createBackup);

  const [query, setQuery] = useState("");
  const [highlighted, setHighlighted] = useState(0);
  const light = theme === "light";

  // Rebuilt when a source changes, not per keystroke. The privacy mode and each opening count as
  // sources too, so that the subtitles' amounts follow the mask and the current number format.
  const items = useMemo(
    () => (isOpen ? buildPaletteItems(theme, accounts, holdings) : []),
    [isOpen, theme, accounts, holdings, isPrivacyMode],
  );
  const results = useMemo(() => matchPaletteItems(items, query), [items, query]);

  useEffect(() => setHighlighted(0), [items]);

  // The frame puts the focus in the search field as the palette opens.
  useEffect(() => {
    if (!isOpen) return;
    setQuery("");
    setHighlighted(0);
  }, [isOpen]);

  if (!isOpen) return null;

  const run = (item: PaletteItem) => {
    const action = item.action;
    switch (action.kind) {
      case "newTransaction":
        onClose();
        onOpenNewTransaction();
        break;
      case "setTheme":
        void setTheme(action.theme);
        onClose();
        break;
      case "backup":
        onClose();
        // The store has recorded the failure; the user still deserves to hear that no copy was made.
        createBackup().catch((err: unknown) => window.alert("Backup failed: " + errorMessage(err)));
        break;
      case "lock":
        onClose();
        lockApp();
        break;
      case "page":
        setActiveTab(action.page);
        onClose();
        break;
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const count = results.length;
    switch (event.key) {
      case "ArrowDown":
        event.preventDefault();
        setHighlighted((index) => (count === 0 ? 0 : (index + 1) % count));
        break;
      case "ArrowUp":
        event.preventDefault();
        setHighlighted((index) => (count === 0 ? 0 : (index - 1 + count) % count));
        break;
      case "Enter":
        event.preventDefault();
        if (results[highlighted]) run(results[highlighted]);
        break;
      case "Escape":
        event.preventDefault();
        onClose();
        break;
    }
  };

  const onBackdropClick = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onClose();
  };

  return (
    <ModalOverlay
      onEscape={onClose}
      className="z-40 flex items-start justify-center bg-black/60 p-4 pt-20 backdrop-blur-sm"
      panelClassName={clsx(
        "w-full max-w-xl overflow-hidden rounded-2xl border shadow-2xl",
        light ? "border-slate-200 bg-white text-slate-900" : "border-zinc-800 bg-zinc-900 text-zinc-100",
      )}
      aria-label="Command Palette"
      onClick={onBackdropClick}
      data-testid="command-palette"
    >
      <div className={clsx("flex items-center gap-3 border-b px-4 py-3", light ? "border-slate-200" : "border-zinc-800")}>
        <Search size={18} className={light ? "text-slate-400" : "text-zinc-500"} />
        <input
          type="text"
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setHighlighted(0);
          }}
          onKeyDown={onKeyDown}
          placeholder="Type a command, search accounts, holdings, or jump to page..."
          className="flex-1 bg-transparent text-sm outline-none select-text"
          aria-label="Search commands"
          data-testid="command-palette-input"
          autoComplete="off"
          spellCheck={false}
        />
        <kbd className={clsx("rounded px-1.5 py-px font-mono text-[10px] font-bold", light ? "bg-slate-100 text-slate-500" : "bg-zinc-800 text-zinc-400")}>
          ESC
        </kbd>
      </div>

      <div className="custom-scrollbar max-h-80 overflow-y-auto p-2" role="listbox" aria-label="Results">
        {results.length === 0 ? (
          <p className={clsx("px-3 py-6 text-center text-sm", light ? "text-slate-500" : "text-zinc-500")}>
            No matching commands, accounts, or holdings found.
          </p>
        ) : (
          results.map((item, index) => {
            const active = index === highlighted;
            const Icon = item.icon;
            return (
              <div
                key={item.id}
                role="option"
                aria-selected={active}
                onMouseEnter={() => setHighlighted(index)}
                onClick={() => run(item)}
                className={clsx(
                  "flex cursor-pointer items-center gap-3 rounded-lg px-3 py-2",
                  active && (light ? "bg-purple-50" : "bg-purple-500/15"),
                )}
                data-testid={`palette-item-${item.id}`}
              >
                <span
                  className={clsx(
                    "flex h-8 w-8 shrink-0 items-center justify-center rounded-md",
                    active ? "bg-purple-600 text-white" : light ? "bg-slate-100 text-slate-600" : "bg-zinc-800 text-zinc-400",
                  )}
                >
                  <Icon size={16} />
                </span>
                <span className="min-w-0 flex-1">
                  <span className={clsx("flex items-center gap-2 text-sm", active ? "font-bold" : "font-medium")}>
                    <span className="truncate">{item.title}</span>
                    {item.badge && (
                      <span className={clsx("shrink-0 rounded px-1.5 py-px text-[10px] font-bold", light ? "bg-purple-100 text-purple-700" : "bg-purple-500/20 text-purple-300")}>
                        {item.badge}
                      </span>
                    )}
                  </span>
                  <span className={clsx("block truncate text-xs", light ? "text-slate-500" : "text-zinc-500")}>{item.subtitle}</span>
                </span>
                <span className={clsx("shrink-0 text-[10px] font-bold uppercase tracking-wider", light ? "text-slate-400" : "text-zinc-500")}>
                  {item.category}
                </span>
              </div>
            );
          })
        )}
      </div>

      <div className={clsx("flex items-center gap-4 border-t px-4 py-2 text-[11px]", light ? "border-slate-200 text-slate-500" : "border-zinc-800 text-zinc-500")}>
        <KeyHint keys="↑↓" label="Navigate" light={light} />
        <KeyHint keys="↵" label="Select" light={light} />
        <KeyHint keys="ESC" label="Close" light={light} />
        <span className="ml-auto font-mono">Tavrine Command Launcher</span>
      </div>
    </ModalOverlay>
  );
}
