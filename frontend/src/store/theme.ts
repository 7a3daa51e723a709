import type { Theme } from "./types";

/** Puts the theme's classes on both the root element and the body, where the style sheet expects them. */
export function applyThemeClasses(theme: Theme): void {
  for (const element of [document.documentElement, document.body]) {
    if (!element) continue;
    if (theme === "light") {
      element.classList.add("theme-light");
      element.classList.remove("theme-dark", "dark");
    } else {
      element.classList.remove("theme-light");
      element.classList.add("theme-dark", "dark");
    }
  }
}
