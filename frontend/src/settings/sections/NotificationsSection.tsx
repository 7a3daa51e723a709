import { useEffect, useRef, useState } from "react";
import clsx from "clsx";
import { AlertCircle, BellRing, CheckCircle2, Loader2, Send } from "lucide-react";
import { errorMessage, useAppStore } from "../../store";
import { PRIMARY_BUTTON, captionText, rowClass, sectionClass, secondaryButtonClass, titleText } from "../settingsStyles";
import { useSettingsTimers } from "../settingsTimers";

const ADVANCE_NOTICE_CHOICES: ReadonlyArray<{ value: number; label: string }> = [
  { value: 0, label: "On due date only" },
  { value: 1, label: "1 day in advance" },
  { value: 2, label: "2 days in advance" },
  { value: 3, label: "3 days in advance" },
  { value: 7, label: "7 days in advance" },
];

const TEST_TITLE = "Tavrine Bill Reminder";
const TEST_BODY = "🔔 1-Day Advance Notice: Electricity bill (₹2,500.00) is due tomorrow!";
const MESSAGE_MS = 4000;

type Message = { kind: "success" | "error"; text: string };

/** Desktop notifications on or off, the advance-notice period, and a test notification. */
export function NotificationsSection() {
  const theme = useAppStore((s) => s.theme);
  const settings = useAppStore((s) => s.settings);
  const updateNotificationSettings = useAppStore((s) => s.updateNotificationSettings);
  const sendOsDesktopNotification = useAppStore((s) => s.sendOsDesktopNotification);
  const timers = useSettingsTimers();

  const [notifyOs, setNotifyOs] = useState(settings?.notify_os ?? true);
  const [advanceDays, setAdvanceDays] = useState(settings?.notify_advance_days ?? 1);
  const [saving, setSaving] = useState(false);
  const [testing, setTesting] = useState(false);
  const [message, setMessage] = useState<Message | null>(null);
  // A passing message clears only itself, not one shown after it.
  const shown = useRef(0);

  // The stored values win whenever the record changes (loaded, or saved), 0 days included.
  useEffect(() => {
    setNotifyOs(settings?.notify_os ?? true);
    setAdvanceDays(settings?.notify_advance_days ?? 1);
  }, [settings]);

  const show = (next: Message | null, passing = false) => {
    const id = ++shown.current;
    setMessage(next);
    if (passing) timers.schedule(() => shown.current === id && setMessage(null), MESSAGE_MS);
  };

  const save = async () => {
    setSaving(true);
    show(null);
    try {
      await updateNotificationSettings({ notify_os: notifyOs, notify_advance_days: advanceDays });
      show({ kind: "success", text: "Notification preferences saved successfully!" }, true);
    } catch (err) {
      show({ kind: "error", text: errorMessage(err) });
    } finally {
      setSaving(false);
    }
  };

  const test = async () => {
    setTesting(true);
    show(null);
    try {
      await sendOsDesktopNotification(TEST_TITLE, TEST_BODY);
      show({ kind: "success", text: "Desktop notification sent! Check your notification tray / top bar." }, true);
    } catch (err) {
      show({ kind: "error", text: errorMessage(err) });
    } finally {
      setTesting(false);
    }
  };

  return (
    <section className={sectionClass(theme)} data-testid="settings-notifications">
      <div className="mb-2 flex flex-wrap items-center justify-between gap-4">
        <h2 className={clsx("flex items-center gap-2 text-lg font-bold", titleText(theme))}>
          <BellRing size={18} className="text-purple-500" />
          Desktop Notifications &amp; Bill Reminders
        </h2>
        <button type="button" disabled={testing} data-testid="notifications-test" onClick={() => void test()} className={secondaryButtonClass(theme)}>
          {testing ? <Loader2 size={16} className="animate-spin" /> : <Send size={16} />}
          Test Desktop Alert
        </button>
      </div>
      <p className={clsx("mb-4 text-xs", captionText(theme))}>
        Receive native Linux system notifications for unpaid bills due today or coming up soon, with automatic daily checks on
        application startup.
      </p>

      {message && (
        <div
          role={message.kind === "error" ? "alert" : "status"}
          data-testid="notifications-message"
          data-kind={message.kind}
          className={clsx(
            "mb-4 flex items-center gap-2 rounded-lg border px-3 py-2 text-sm whitespace-nowrap",
            message.kind === "success"
              ? "border-purple-500/40 bg-purple-500/10 text-purple-300"
              : "border-rose-500/40 bg-rose-500/10 text-rose-400",
          )}
        >
          {message.kind === "success" ? <CheckCircle2 size={16} /> : <AlertCircle size={16} />}
          {message.text}
        </div>
      )}

      <div className="grid gap-4 md:grid-cols-2">
        <div className={rowClass(theme)}>
          <p className={clsx("mb-2 text-sm font-bold", titleText(theme))}>Notification Switch</p>
          <label className={clsx("flex cursor-pointer items-center gap-2 text-sm font-semibold", titleText(theme))}>
            <input type="checkbox" data-testid="notifications-switch" checked={notifyOs} onChange={(event) => setNotifyOs(event.target.checked)} />
            Enable Linux Desktop Alerts
          </label>
          <p className={clsx("mt-1 text-xs", captionText(theme))}>
            Trigger system tray popups for upcoming and overdue bills via notify-send.
          </p>
        </div>
        <div className={rowClass(theme)}>
          <p className={clsx("mb-2 text-sm font-bold", titleText(theme))}>Advance Notice Period</p>
          <label htmlFor="notifications-advance" className={clsx("mb-1 block text-xs", captionText(theme))}>
            Notify how many days before due date:
          </label>
          <select
            id="notifications-advance"
            data-testid="notifications-advance"
            value={advanceDays}
            onChange={(event) => setAdvanceDays(Number(event.target.value))}
            className="mb-3 w-full rounded-lg border border-zinc-700 bg-zinc-950 px-3 py-2 text-sm text-white"
          >
            {ADVANCE_NOTICE_CHOICES.map(({ value, label }) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
          <button type="button" disabled={saving} data-testid="notifications-save" onClick={() => void save()} className={PRIMARY_BUTTON}>
            {saving && <Loader2 size={16} className="animate-spin" />}
            Save Notification Settings
          </button>
        </div>
      </div>
    </section>
  );
}
