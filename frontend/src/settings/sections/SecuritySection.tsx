import { useState, type ReactNode } from "react";
import clsx from "clsx";
import { KeyRound, Lock, ShieldCheck } from "lucide-react";
import { STORAGE_KEYS, readLocalStorage, writeLocalStorage } from "../../format";
import { useAppStore } from "../../store";
import { captionText, choiceClass, rowClass, secondaryButtonClass, sectionClass, titleText } from "../settingsStyles";
import { storedAutoLockMinutes } from "../settingsValidation";
import { ChangePinDialog } from "./ChangePinDialog";

const AUTO_LOCK_CHOICES = [
  { minutes: 1, label: "1 min" },
  { minutes: 5, label: "5 min" },
  { minutes: 15, label: "15 min" },
  { minutes: 30, label: "30 min" },
  { minutes: 0, label: "Never" },
] as const;

function Row({ title, caption, children, testId }: { title: string; caption: string; children: ReactNode; testId: string }) {
  const theme = useAppStore((s) => s.theme);
  return (
    <div className={clsx(rowClass(theme), "flex flex-wrap items-center justify-between gap-4")} data-testid={testId}>
      <div className="min-w-0">
        <div className={clsx("text-sm font-bold", titleText(theme))}>{title}</div>
        <div className={clsx("text-xs", captionText(theme))}>{caption}</div>
      </div>
      <div className="flex flex-wrap items-center gap-2">{children}</div>
    </div>
  );
}

export function SecuritySection() {
  const theme = useAppStore((s) => s.theme);
  const lockApp = useAppStore((s) => s.lockApp);
  const [pinDialogOpen, setPinDialogOpen] = useState(false);
  const [autoLockMinutes, setAutoLockMinutes] = useState(() => storedAutoLockMinutes(readLocalStorage(STORAGE_KEYS.autolockMinutes)));
  const [blurShield, setBlurShield] = useState(() => readLocalStorage(STORAGE_KEYS.blurOnUnfocus) === "true");

  const chooseAutoLock = (minutes: number) => {
    setAutoLockMinutes(minutes);
    // Takes effect when the root next arms its timer, at the next unlock.
    writeLocalStorage(STORAGE_KEYS.autolockMinutes, String(minutes));
  };

  const toggleBlurShield = () => {
    const next = !blurShield;
    setBlurShield(next);
    writeLocalStorage(STORAGE_KEYS.blurOnUnfocus, next ? "true" : "false");
  };

  return (
    <section className={sectionClass(theme)} data-testid="settings-security">
      <h2 className={clsx("mb-4 flex items-center gap-2 text-lg font-bold", titleText(theme))}>
        <ShieldCheck size={18} className="text-purple-500" />
        Security &amp; Authentication
      </h2>
      <div className="space-y-3">
        <Row title="6-Digit PIN Protection" caption="Encrypted via bcrypt hash in local app storage" testId="settings-pin">
          <button type="button" onClick={() => setPinDialogOpen(true)} className={secondaryButtonClass(theme)} data-testid="settings-change-pin">
            <KeyRound size={16} />
            Change PIN
          </button>
          <button type="button" onClick={lockApp} className={secondaryButtonClass(theme)} data-testid="settings-lock-now">
            <Lock size={16} />
            Lock App Now
          </button>
        </Row>
        <Row title="Inactivity Auto-Lock" caption="Automatically locks the app when keyboard or mouse is inactive" testId="settings-autolock">
          {AUTO_LOCK_CHOICES.map((choice) => (
            <button
              key={choice.minutes}
              type="button"
              onClick={() => chooseAutoLock(choice.minutes)}
              className={choiceClass(theme, autoLockMinutes === choice.minutes)}
              aria-pressed={autoLockMinutes === choice.minutes}
              data-testid={`settings-autolock-${choice.minutes}`}
            >
              {choice.label}
            </button>
          ))}
        </Row>
        <Row
          title="Window Blur Privacy Shield"
          caption="Applies blur shield overlay when switching away from Tavrine (anti shoulder-surfing)"
          testId="settings-blur-shield"
        >
          <button
            type="button"
            onClick={toggleBlurShield}
            className={choiceClass(theme, blurShield)}
            aria-pressed={blurShield}
            data-testid="settings-blur-shield-toggle"
          >
            {blurShield ? "Enabled" : "Disabled"}
          </button>
        </Row>
      </div>
      {pinDialogOpen && <ChangePinDialog onClose={() => setPinDialogOpen(false)} />}
    </section>
  );
}
