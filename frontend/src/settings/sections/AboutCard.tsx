import clsx from "clsx";
import { useAppStore } from "../../store";
import { sectionClass, titleText } from "../settingsStyles";

// Placeholder slot for the about card; the maintenance pages replace this file.
export function AboutCard() {
  const theme = useAppStore((s) => s.theme);
  return (
    <section className={sectionClass(theme)} data-testid="settings-about">
      <h2 className={clsx("text-lg font-bold", titleText(theme))}>Tavrine — 100% Free &amp; Private</h2>
    </section>
  );
}
