import clsx from "clsx";
import { useAppStore } from "../../store";
import { sectionClass, titleText } from "../settingsStyles";

// Placeholder slot for backups and restore with their dialogs; the maintenance pages replace this file. The page loads the backup list when it mounts.
export function BackupRestoreSection() {
  const theme = useAppStore((s) => s.theme);
  return (
    <section className={sectionClass(theme)} data-testid="settings-backups">
      <h2 className={clsx("text-lg font-bold", titleText(theme))}>Database Backup &amp; Restore</h2>
    </section>
  );
}
