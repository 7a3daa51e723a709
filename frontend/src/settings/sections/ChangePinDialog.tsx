import { useState } from "react";
import clsx from "clsx";
import { CircleCheck, KeyRound } from "lucide-react";
import { errorMessage, useAppStore } from "../../store";
import { SettingsDialog } from "../SettingsDialog";
import { DIALOG_FIELD, DIALOG_LABEL } from "../settingsStyles";
import { useSettingsTimers } from "../settingsTimers";
import { newPinProblem } from "../settingsValidation";

const CLOSE_AFTER_SUCCESS_MS = 1200;

/** Opened empty each time; the back end checks the current PIN and its lock-out. */
export function ChangePinDialog({ onClose }: { onClose: () => void }) {
  const changePin = useAppStore((s) => s.changePin);
  const timers = useSettingsTimers();
  const [currentPin, setCurrentPin] = useState("");
  const [newPin, setNewPin] = useState("");
  const [confirmPin, setConfirmPin] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const save = async () => {
    setError(null);
    setSuccess(null);
    const problem = newPinProblem(newPin, confirmPin);
    if (problem) {
      setError(problem);
      return;
    }
    setBusy(true);
    try {
      await changePin({ current_pin: currentPin, new_pin: newPin });
      setSuccess("PIN updated successfully!");
      timers.schedule(onClose, CLOSE_AFTER_SUCCESS_MS);
    } catch (err) {
      setError(errorMessage(err));
    } finally {
      setBusy(false);
    }
  };

  const fields = [
    ["Current 6-Digit PIN *", currentPin, setCurrentPin, "pin-current"],
    ["New 6-Digit PIN *", newPin, setNewPin, "pin-new"],
    ["Confirm New PIN *", confirmPin, setConfirmPin, "pin-confirm"],
  ] as const;

  return (
    <SettingsDialog
      title="Change Security PIN"
      icon={KeyRound}
      error={error}
      submitLabel="Update PIN"
      busy={busy}
      onClose={onClose}
      onSubmit={() => void save()}
      testId="change-pin-dialog"
    >
      {success && (
        <div className="flex items-center gap-2 rounded-lg border border-purple-500/40 bg-purple-950/40 p-3 text-sm text-purple-300" role="status">
          <CircleCheck size={16} className="shrink-0" />
          <span>{success}</span>
        </div>
      )}
      {fields.map(([label, value, setValue, testId]) => (
        <label key={testId} className="block">
          <span className={DIALOG_LABEL}>{label}</span>
          <input
            type="password"
            required
            maxLength={6}
            value={value}
            onChange={(event) => setValue(event.target.value)}
            placeholder="******"
            autoComplete="off"
            className={clsx(DIALOG_FIELD, "text-center font-mono tracking-widest")}
            data-testid={testId}
          />
        </label>
      ))}
    </SettingsDialog>
  );
}
