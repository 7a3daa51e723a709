// The page forms draw their inputs and field labels alike.
export const FIELD = "w-full rounded-lg border border-zinc-700 bg-zinc-950 px-3 py-2 text-sm text-white select-text";
export const LABEL = "mb-1 block text-xs font-semibold text-zinc-400";
