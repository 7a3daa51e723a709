// The pieces every report tab draws alike.
export const CARD = "rounded-2xl border border-zinc-800 bg-zinc-900 p-5";
export const CARD_CAPTION = "text-xs font-semibold uppercase tracking-wider text-zinc-400";
export const CARD_VALUE = "mt-1 whitespace-nowrap text-2xl font-black";
export const TABLE = "w-full text-left text-sm";
export const HEAD = "border-b border-zinc-800 text-xs uppercase tracking-wider text-zinc-500";
export const CELL = "px-4 py-3";
export const TOOLTIP_STYLE = { background: "#18181b", border: "1px solid #3f3f46", borderRadius: "0.75rem", fontSize: "11px" };
