import type { Theme } from "../store/types";

/** A dashboard card's frame in either theme. */
export function cardClass(theme: Theme): string {
  return theme === "light"
    ? "rounded-2xl border border-slate-200 bg-white p-5 shadow-sm"
    : "rounded-2xl border border-zinc-800 bg-zinc-900/60 p-5";
}

/** The two analysis cards' own deeper background. */
export function analysisCardClass(theme: Theme): string {
  return theme === "light"
    ? "h-full rounded-2xl border border-slate-200 bg-white p-5 shadow-sm"
    : "h-full rounded-2xl border border-zinc-800 bg-[#0b0f19] p-5";
}

/** A small figure tile inside a card. */
export function tileClass(theme: Theme): string {
  return theme === "light"
    ? "rounded-xl border border-slate-200 bg-slate-50 p-3"
    : "rounded-xl border border-zinc-800 bg-zinc-900/70 p-3";
}

export function mutedText(theme: Theme): string {
  return theme === "light" ? "text-slate-500" : "text-zinc-400";
}

export function headingText(theme: Theme): string {
  return theme === "light" ? "text-slate-900" : "text-white";
}

/** A link-like text button that opens another page. */
export function linkClass(theme: Theme): string {
  return theme === "light"
    ? "text-xs font-bold text-purple-700 hover:text-purple-600"
    : "text-xs font-bold text-purple-400 hover:text-purple-300";
}
