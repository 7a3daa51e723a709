import { useEffect, useRef, useState } from "react";
import clsx from "clsx";
import { Delete, ShieldAlert } from "lucide-react";
import { errorMessage, useAppStore } from "../store";
import { LOGO_URL } from "./appInfo";
import { WipeDataDialog, WIPE_CONFIRMATION } from "./WipeDataDialog";

const PIN_LENGTH = 6;
const CONFIRM_STEP_DELAY_MS = 200;
const SHAKE_MS = 450;

type Step = "create" | "confirm";

function attemptsLeftMessage(remaining: number): string {
  return `Incorrect PIN. ${remaining} attempt${remaining === 1 ? "" : "s"} remaining.`;
}

/**
 * Creates the first PIN (no PIN set) or unlocks with it. The back end owns the attempt counter and the
 * lock-out; this screen only mirrors what each check reports.
 */
export function PinLockScreen() {
  const settings = useAppStore((s) => s.settings);
  const theme = useAppStore((s) => s.theme);
  const storeError = useAppStore((s) => s.error);
  const setPinInStore = useAppStore((s) => s.setPin);
  const unlockApp = useAppStore((s) => s.unlockApp);
  const wipeData = useAppStore((s) => s.wipeData);

  const [pin, setPin] = useState("");
  const [confirmPin, setConfirmPin] = useState("");
  const [step, setStep] = useState<Step>("create");
  const [message, setMessage] = useState<string | null>(null);
  const [showWipeDialog, setShowWipeDialog] = useState(false);
  const [wipeConfirmText, setWipeConfirmText] = useState("");
  const [busy, setBusy] = useState(false);
  const [lockoutRemaining, setLockoutRemaining] = useState(0);
  const [shaking, setShaking] = useState(false);

  const isCreateMode = settings === null || !settings.has_pin;
  const inputBlocked = busy || lockoutRemaining > 0 || showWipeDialog;
  const confirming = isCreateMode && step === "confirm";
  const filled = confirming ? confirmPin.length : pin.length;
  const light = theme === "light";

  const stepTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const shakeTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(
    () => () => {
      clearTimeout(stepTimer.current);
      clearTimeout(shakeTimer.current);
    },
    [],
  );

  // One tick per second; each new value arms the next, and a change of value cancels the pending one.
  useEffect(() => {
    if (lockoutRemaining <= 0) return;
    const timer = setTimeout(() => {
      const next = Math.max(0, lockoutRemaining - 1);
      setLockoutRemaining(next);
      if (next === 0) setMessage(null);
    }, 1000);
    return () => clearTimeout(timer);
  }, [lockoutRemaining]);

  function triggerShake() {
    clearTimeout(shakeTimer.current);
    setShaking(true);
    shakeTimer.current = setTimeout(() => setShaking(false), SHAKE_MS);
  }

  async function attemptUnlock(digits: string) {
    setBusy(true);
    const result = await unlockApp(digits);
    setBusy(false);
    if (result.valid) return; // the root now shows the main layout
    setPin("");
    triggerShake();
    if (result.lockout_seconds > 0) setLockoutRemaining(result.lockout_seconds);
    else if (result.remaining_attempts > 0) setMessage(attemptsLeftMessage(result.remaining_attempts));
    // Both 0: the call itself failed and the store's error is shown instead.
  }

  async function completeCreation(first: string, confirmation: string) {
    if (first !== confirmation) {
      setMessage("PINs do not match. Let's start over.");
      setPin("");
      setConfirmPin("");
      setStep("create");
      triggerShake();
      return;
    }
    setBusy(true);
    try {
      await setPinInStore(first);
    } catch (err) {
      setMessage(errorMessage(err));
      setPin("");
      setConfirmPin("");
      setStep("create");
    } finally {
      setBusy(false);
    }
  }

  function pressDigit(digit: string) {
    if (inputBlocked) return;
    setMessage(null);
    if (confirming) {
      if (confirmPin.length >= PIN_LENGTH) return;
      const next = confirmPin + digit;
      setConfirmPin(next);
      if (next.length === PIN_LENGTH) void completeCreation(pin, next);
      return;
    }
    if (pin.length >= PIN_LENGTH) return;
    const next = pin + digit;
    setPin(next);
    if (next.length < PIN_LENGTH) return;
    if (isCreateMode) {
      clearTimeout(stepTimer.current);
      stepTimer.current = setTimeout(() => setStep("confirm"), CONFIRM_STEP_DELAY_MS);
    } else {
      void attemptUnlock(next);
    }
  }

  function backspace() {
    if (inputBlocked) return;
    setMessage(null);
    if (confirming) {
      setConfirmPin(confirmPin.slice(0, -1));
    } else {
      // A shortened first entry must not move on to the confirmation.
      clearTimeout(stepTimer.current);
      setPin(pin.slice(0, -1));
    }
  }

  function clearEntry() {
    if (inputBlocked) return;
    setMessage(null);
    if (confirming) {
      setConfirmPin("");
    } else {
      clearTimeout(stepTimer.current);
      setPin("");
    }
  }

  function changePinAgain() {
    setStep("create");
    setPin("");
    setConfirmPin("");
    setMessage(null);
  }

  function closeWipeDialog() {
    setShowWipeDialog(false);
    setWipeConfirmText("");
  }

  async function confirmWipe() {
    if (wipeConfirmText !== WIPE_CONFIRMATION || busy) return;
    setBusy(true);
    try {
      await wipeData();
    } catch {
      // The store keeps the failure text in its error, which the message box shows.
    }
    closeWipeDialog();
    setPin("");
    setConfirmPin("");
    setStep("create");
    setMessage(null);
    setBusy(false);
  }

  // The window listener is added once and always reaches the handler of the latest render.
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.repeat) return;
    // The wipe dialog has the keyboard: typing goes into its field, and its Escape closes it.
    if (showWipeDialog) return;
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (/^[0-9]$/.test(event.key)) {
      event.preventDefault();
      pressDigit(event.key);
    } else if (event.key === "Backspace") {
      event.preventDefault();
      backspace();
    } else if (event.key === "Delete" || event.key === "Escape") {
      event.preventDefault();
      clearEntry();
    }
  };
  const keyHandler = useRef(onKeyDown);
  keyHandler.current = onKeyDown;
  useEffect(() => {
    const listener = (event: KeyboardEvent) => keyHandler.current(event);
    window.addEventListener("keydown", listener);
    return () => window.removeEventListener("keydown", listener);
  }, []);

  const subtitle = !isCreateMode
    ? "Enter your 6-digit PIN to unlock"
    : step === "create"
      ? "Set your 6-digit Master PIN"
      : "Confirm your 6-digit Master PIN";
  const shownMessage = message ?? storeError;

  const digitKey = clsx(
    "h-14 rounded-lg border text-xl font-bold transition disabled:pointer-events-none disabled:opacity-40",
    light
      ? "border-slate-200 bg-slate-50 text-slate-900 hover:bg-slate-100"
      : "border-zinc-700/60 bg-zinc-800/80 text-white hover:bg-zinc-700/80",
  );
  const functionKey = clsx(
    "flex h-14 items-center justify-center rounded-lg border text-xs font-bold transition disabled:pointer-events-none disabled:opacity-40",
    light
      ? "border-slate-200 bg-slate-100 text-slate-600 hover:bg-slate-200"
      : "border-zinc-800 bg-zinc-900 text-zinc-400 hover:text-white",
  );

  return (
    <div
      className={clsx(
        "flex h-screen w-screen select-none items-center justify-center p-6",
        light ? "bg-[#f8fafc] text-zinc-950" : "bg-zinc-950 text-zinc-100",
      )}
    >
      <div
        className={clsx(
          "flex w-full max-w-sm flex-col items-center rounded-2xl border p-8 shadow-2xl",
          light ? "border-slate-200 bg-white" : "border-zinc-800 bg-zinc-900",
        )}
      >
        <div className="mb-4 flex h-16 w-16 items-center justify-center overflow-hidden rounded-lg border border-emerald-500/20">
          <img src={LOGO_URL} alt="Tavrine" className="h-full w-full object-cover" />
        </div>
        <h1 className={clsx("text-2xl font-black", light ? "text-slate-900" : "text-white")}>Tavrine</h1>
        <p className={clsx("mt-1 mb-6 text-sm", light ? "text-slate-500" : "text-zinc-400")}>{subtitle}</p>

        <div
          className={clsx("mb-5 flex gap-3", shaking && "animate-shake")}
          data-testid="pin-dots"
          aria-label={`${filled} of ${PIN_LENGTH} digits entered`}
        >
          {Array.from({ length: PIN_LENGTH }, (_, i) => (
            <span
              key={i}
              data-filled={i < filled}
              className={clsx(
                "h-3.5 w-3.5 rounded-full border transition",
                i < filled
                  ? "scale-110 border-purple-400 bg-purple-500"
                  : light
                    ? "border-slate-300 bg-slate-200"
                    : "border-zinc-600 bg-zinc-700",
              )}
            />
          ))}
        </div>

        {lockoutRemaining > 0 ? (
          <div
            role="alert"
            className="mb-4 flex w-full items-center gap-2 rounded-lg border border-rose-500/40 bg-rose-500/10 px-3 py-2 text-sm font-bold text-rose-300"
          >
            <ShieldAlert size={16} className="shrink-0" />
            <span>{`Lockout active. Try again in ${lockoutRemaining}s`}</span>
          </div>
        ) : (
          shownMessage && (
            <div
              role="alert"
              className="mb-4 w-full rounded-lg border border-red-500/40 bg-red-500/10 px-3 py-2 text-center text-sm text-red-500"
            >
              {shownMessage}
            </div>
          )
        )}

        <div className="grid w-full grid-cols-3 gap-3">
          {["1", "2", "3", "4", "5", "6", "7", "8", "9"].map((digit) => (
            <button key={digit} type="button" className={digitKey} disabled={inputBlocked} onClick={() => pressDigit(digit)}>
              {digit}
            </button>
          ))}
          <button type="button" className={functionKey} disabled={inputBlocked} onClick={clearEntry}>
            CLEAR
          </button>
          <button type="button" className={digitKey} disabled={inputBlocked} onClick={() => pressDigit("0")}>
            0
          </button>
          <button
            type="button"
            className={functionKey}
            disabled={inputBlocked}
            onClick={backspace}
            aria-label="Backspace"
          >
            <Delete size={20} />
          </button>
        </div>

        {isCreateMode ? (
          <p className={clsx("mt-5 text-xs", light ? "text-slate-500" : "text-zinc-400")}>
            Step {step === "create" ? "1 of 2" : "2 of 2"}
            {step === "confirm" && (
              <>
                {" "}
                <button type="button" onClick={changePinAgain} className="font-bold text-purple-500 hover:underline">
                  Change PIN
                </button>
              </>
            )}
          </p>
        ) : (
          <button
            type="button"
            onClick={() => setShowWipeDialog(true)}
            className={clsx("mt-5 text-xs hover:underline", light ? "text-slate-500" : "text-zinc-400")}
          >
            Forgot your PIN?
          </button>
        )}
      </div>

      {showWipeDialog && (
        <WipeDataDialog
          confirmText={wipeConfirmText}
          onConfirmTextChange={setWipeConfirmText}
          busy={busy}
          onCancel={closeWipeDialog}
          onConfirm={() => void confirmWipe()}
        />
      )}
    </div>
  );
}
