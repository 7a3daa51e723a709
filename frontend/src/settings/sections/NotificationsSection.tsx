import clsx from "clsx";
import { useAppStore } from "../../store";
import { sectionClass, titleText } from "../settingsStyles";

// Placeholder slot for the notification settings; the bills pages replace this file. It re-fills its own fields from the settings record whenever that changes.
export function NotificationsSection() {
  const theme = useAppStore((s) => s.theme);
  return (
    <section className={sectionClass(theme)} data-testid="settings-notifications">
      <h2 className={clsx("text-lg font-bold", titleText(theme))}>Desktop Notifications &amp; Bill Reminders</h2>
    </section>
  );
}
