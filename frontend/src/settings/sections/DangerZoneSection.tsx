import clsx from "clsx";
import { useAppStore } from "../../store";
import { sectionClass, titleText } from "../settingsStyles";

// Placeholder slot for the full reset and its dialog; the maintenance pages replace this file.
export function DangerZoneSection() {
  const theme = useAppStore((s) => s.theme);
  return (
    <section className={sectionClass(theme)} data-testid="settings-danger-zone">
      <h2 className={clsx("text-lg font-bold", titleText(theme))}>Danger Zone</h2>
    </section>
  );
}
