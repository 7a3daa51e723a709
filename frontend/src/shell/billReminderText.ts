// The reminder bell's texts and colours, from the reminder list and the notification settings.
import type { AppSettings, BillReminder } from "../store/types";

const plural = (n: number) => (n > 1 ? "s" : "");

export function bellTitle(count: number): string {
  return count > 0 ? `${count} bill reminder${plural(count)} pending` : "No bill reminders";
}

export function popoverSubtitle(count: number): string {
  return count > 0 ? `${count} due or upcoming bill${plural(count)}` : "All bills up to date";
}

export function overdueCount(reminders: readonly BillReminder[]): number {
  return reminders.filter((reminder) => reminder.status === "overdue").length;
}

/**
 * The badge of one reminder. Reminders more than a day ahead (an advance period of 2 days or more)
 * say how many days are left instead of "tomorrow".
 */
export function reminderBadge(reminder: BillReminder): string {
  if (reminder.status === "overdue") return `OVERDUE (${Math.abs(reminder.days_until_due)}d)`;
  if (reminder.status === "due_today") return "DUE TODAY";
  if (reminder.days_until_due >= 2) return `DUE IN ${reminder.days_until_due} DAYS (${reminder.days_until_due}d)`;
  return "DUE TOMORROW (1d)";
}

export type ReminderTone = "rose" | "purple" | "neutral";

export function reminderTone(reminder: BillReminder): ReminderTone {
  if (reminder.status === "overdue") return "rose";
  if (reminder.status === "due_today") return "purple";
  return "neutral";
}

/** The pop-over's "Desktop Alerts:" status, or null while they are off ("Disabled"). */
export function desktopAlertStatus(settings: AppSettings | null): string | null {
  return settings?.notify_os ? `Active (${settings.notify_advance_days}d advance)` : null;
}
