// The class names the style sheet's two themes key on.

export type ThemeName = "light" | "dark";

/** Classes of the main layout container; the document's own theme classes are set by the store. */
export function mainLayoutThemeClasses(theme: ThemeName): string {
  return theme === "light"
    ? "theme-light bg-[#f8fafc] text-zinc-950"
    : "theme-dark bg-zinc-950 text-zinc-100";
}

/**
 * Background of the highlighted sidebar entry. It must be the only entry class starting with
 * "bg-purple-": the theme rules recognise the active page by that fragment.
 */
export function activeNavEntryClass(theme: ThemeName): string {
  return theme === "light" ? "bg-purple-100/90" : "bg-purple-950/70";
}
