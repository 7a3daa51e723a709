import type { Theme } from "../store/types";

/** A block of the settings page. */
export function sectionClass(theme: Theme): string {
  return theme === "light"
    ? "rounded-2xl border border-slate-200 bg-white p-6 shadow-sm"
    : "rounded-2xl border border-zinc-800 bg-zinc-900/60 p-6";
}

/** A setting row inside a block. */
export function rowClass(theme: Theme): string {
  return theme === "light"
    ? "rounded-xl border border-slate-200 bg-slate-50 p-4"
    : "rounded-xl border border-zinc-800 bg-zinc-950/60 p-4";
}

export function titleText(theme: Theme): string {
  return theme === "light" ? "text-slate-900" : "text-white";
}

export function captionText(theme: Theme): string {
  return theme === "light" ? "text-slate-500" : "text-zinc-400";
}

/** A choice button: purple while it is the current choice. */
export function choiceClass(theme: Theme, selected: boolean): string {
  if (selected) return "rounded-lg border border-purple-500 bg-purple-600 px-3 py-1.5 text-xs font-bold text-white";
  return theme === "light"
    ? "rounded-lg border border-slate-200 bg-white px-3 py-1.5 text-xs font-semibold text-slate-700 hover:bg-slate-100"
    : "rounded-lg border border-zinc-700 bg-zinc-900 px-3 py-1.5 text-xs font-semibold text-zinc-300 hover:bg-zinc-800";
}

export function secondaryButtonClass(theme: Theme): string {
  return theme === "light"
    ? "flex items-center gap-2 rounded-lg border border-slate-200 bg-white px-3 py-2 text-sm font-semibold text-slate-700 hover:bg-slate-100"
    : "flex items-center gap-2 rounded-lg border border-zinc-700 bg-zinc-900 px-3 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-800";
}

export const PRIMARY_BUTTON =
  "flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500 disabled:opacity-50";

export const DIALOG_FIELD =
  "w-full rounded-lg border border-zinc-700 bg-zinc-950 px-3 py-2 text-sm text-white select-text";

export const DIALOG_LABEL = "mb-1 block text-xs font-semibold text-zinc-400";
