import clsx from "clsx";
import { useAppStore } from "../../store";
import { sectionClass, titleText } from "../settingsStyles";

// Placeholder slot for the version and update card; the maintenance pages replace this file.
export function UpdatesSection() {
  const theme = useAppStore((s) => s.theme);
  return (
    <section className={sectionClass(theme)} data-testid="settings-updates">
      <h2 className={clsx("text-lg font-bold", titleText(theme))}>Software Version &amp; In-App Updates</h2>
    </section>
  );
}
