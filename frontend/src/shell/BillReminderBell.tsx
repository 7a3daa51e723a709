import { Bell } from "lucide-react";

// Placeholder until the reminder bell itself is built.
export function BillReminderBell() {
  return (
    <button type="button" title="Bill Reminders" aria-label="Bill Reminders" className="rounded-lg p-1.5">
      <Bell size={16} />
    </button>
  );
}
