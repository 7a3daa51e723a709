import { useRef, useState } from "react";
import clsx from "clsx";
import { Check, ChevronLeft, ChevronRight, Eye, EyeOff, Lock, RefreshCw, ShieldCheck, X } from "lucide-react";
import { CURRENCIES, STORAGE_KEYS, writeLocalStorage, type NumberFormat } from "../format";
import { baseCurrencyOf, useAppStore } from "../store";
import { ModalOverlay } from "../pages/shared/DialogFrame";
import { LOGO_URL } from "./appInfo";
import {
  PIN_LENGTH,
  balanceProblem,
  QUICK_PICK_CURRENCIES,
  STARTER_ACCOUNTS,
  STARTER_ICONS,
  currencySymbol,
  pinDigits,
  pinProblem,
  previewFigure,
  saveWizardSetup,
  wizardNumberFormat,
  type StarterAccount,
  type StarterAccountId,
} from "./QuickSetupWizardModel";

export interface QuickSetupWizardProps {
  isOpen: boolean;
  onClose: () => void;
  onCompleted: () => void;
}

type Step = 1 | 2 | 3;

const SAVE_FAILED = "Failed to save settings. Please try again.";
const FIELD = "rounded-lg border border-zinc-700 bg-zinc-950 px-3 py-2 text-sm text-white select-text";

function StepHeading({ title, line }: { title: string; line: string }) {
  return (
    <div className="mb-4">
      <h3 className="text-base font-bold text-white">{title}</h3>
      <p className="text-xs text-zinc-400">{line}</p>
    </div>
  );
}

/**
 * Three steps for a new installation: base currency, starting accounts, optional PIN. Nothing is
 * saved before "Launch Tavrine". The state outlives closing: the dialog stays mounted while hidden,
 * so reopening shows what was left, until the main layout is built afresh.
 */
export function QuickSetupWizard({ isOpen, onClose, onCompleted }: QuickSetupWizardProps) {
  const store = useAppStore.getState;
  const [initialCurrency] = useState(() => baseCurrencyOf(useAppStore.getState().settings));
  const [step, setStep] = useState<Step>(1);
  const [currency, setCurrency] = useState(initialCurrency);
  const [numberFormat, setNumberFormatChoice] = useState<NumberFormat>(() => wizardNumberFormat(initialCurrency));
  const [rows, setRows] = useState<StarterAccount[]>(() => STARTER_ACCOUNTS.map((row) => ({ ...row })));
  const [pinEnabled, setPinEnabled] = useState(false);
  const [pin, setPin] = useState("");
  const [confirmPin, setConfirmPin] = useState("");
  const [showPin, setShowPin] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const created = useRef(new Set<StarterAccountId>());

  if (!isOpen) return null;

  const symbol = currencySymbol(currency);
  const enabledCount = rows.filter((row) => row.enabled).length;

  const chooseCurrency = (code: string) => {
    setCurrency(code);
    setNumberFormatChoice(wizardNumberFormat(code));
  };
  const updateRow = (id: StarterAccountId, change: Partial<StarterAccount>) =>
    setRows((current) => current.map((row) => (row.id === id ? { ...row, ...change } : row)));
  const go = (to: Step) => {
    const problem = step === 2 && to === 3 ? balanceProblem(rows) : null;
    setMessage(problem);
    if (!problem) setStep(to);
  };

  const finish = async () => {
    if (pinEnabled) {
      const problem = pinProblem(pin, confirmPin);
      if (problem) {
        setMessage(problem);
        return;
      }
    }
    setSaving(true);
    try {
      await saveWizardSetup({ currency, numberFormat, rows, pin: pinEnabled ? pin : null }, store(), created.current);
      // A later run (the settings page's button) is a new one and creates its accounts afresh.
      created.current.clear();
      setPin("");
      setConfirmPin("");
      writeLocalStorage(STORAGE_KEYS.wizardCompleted, "true");
      if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
      onCompleted();
      onClose();
    } catch (err) {
      console.error("Wizard error:", err);
      setMessage(SAVE_FAILED);
    } finally {
      setSaving(false);
    }
  };

  return (
    // Escape does nothing here: the wizard closes only by its close button or by finishing.
    <ModalOverlay
      onEscape={null}
      className="z-40 flex items-center justify-center bg-black/70 p-4 backdrop-blur-sm"
      panelClassName="w-full max-w-lg overflow-hidden rounded-2xl border border-zinc-800 bg-zinc-900 text-zinc-100 shadow-2xl"
      aria-labelledby="wizard-title"
      data-testid="quick-setup-wizard"
    >
      <div className="flex items-center gap-3 px-5 pt-5 pb-4">
        <img src={LOGO_URL} alt="Tavrine" className="h-10 w-10 rounded-lg" />
        <div className="flex-1">
          <h2 id="wizard-title" className="text-lg font-black text-white">
            Quick Setup
          </h2>
          <p className="text-xs text-zinc-400" data-testid="wizard-step">
            Step {step} of 3
          </p>
        </div>
        <button
          type="button"
          onClick={onClose}
          title="Close"
          aria-label="Close"
          className="rounded-lg p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-white"
          data-testid="wizard-close"
        >
          <X size={18} />
        </button>
      </div>
      <div className="h-1 bg-zinc-800">
        <div className="h-full bg-purple-600 transition-all duration-300" style={{ width: `${(step / 3) * 100}%` }} />
      </div>

      <div className="px-5 py-5">
        {step === 1 && (
          <div>
            <StepHeading title="Select Currency" line="Choose your primary accounting currency" />
            <div className="mb-3 grid grid-cols-4 gap-2">
              {QUICK_PICK_CURRENCIES.map((option) => (
                <button
                  key={option.code}
                  type="button"
                  onClick={() => chooseCurrency(option.code)}
                  aria-pressed={currency === option.code}
                  className={clsx(
                    "flex flex-col items-center rounded-lg border px-2 py-2 text-xs",
                    currency === option.code
                      ? "border-purple-500 bg-purple-600 text-white"
                      : "border-zinc-700 bg-zinc-950 text-zinc-300 hover:border-zinc-500",
                  )}
                  data-testid={`wizard-currency-${option.code}`}
                >
                  <span className="text-sm font-bold">{option.symbol}</span>
                  <span className="font-mono">{option.code}</span>
                </button>
              ))}
            </div>
            <select
              value={currency}
              onChange={(event) => chooseCurrency(event.target.value)}
              className={clsx(FIELD, "mb-3 w-full")}
              aria-label="Currency"
              data-testid="wizard-currency-select"
            >
              {!CURRENCIES.some((option) => option.code === currency) && (
                <option value={currency} disabled>
                  {currency}
                </option>
              )}
              {CURRENCIES.map((option) => (
                <option key={option.code} value={option.code}>
                  {option.name} ({option.symbol})
                </option>
              ))}
            </select>
            <div className="flex items-center justify-between rounded-lg border border-zinc-800 bg-zinc-950 px-3 py-2 text-xs">
              <span className="text-zinc-400">Preview:</span>
              <span className="font-mono font-bold text-white" data-testid="wizard-preview">
                {symbol} {previewFigure(numberFormat)}
              </span>
            </div>
          </div>
        )}

        {step === 2 && (
          <div>
            <StepHeading title="Starting Accounts" line="Add opening balances (or leave 0)" />
            <div className="space-y-2">
              {rows.map((row) => {
                const { icon: Icon, tone } = STARTER_ICONS[row.id];
                return (
                  <div
                    key={row.id}
                    className={clsx(
                      "flex items-center gap-2 rounded-lg border p-2",
                      row.enabled ? "border-zinc-700 bg-zinc-950" : "border-dashed border-zinc-800 opacity-60",
                    )}
                    data-testid={`wizard-account-${row.id}`}
                  >
                    <button
                      type="button"
                      role="checkbox"
                      aria-checked={row.enabled}
                      aria-label={`Include ${row.name || row.id}`}
                      onClick={() => updateRow(row.id, { enabled: !row.enabled })}
                      className={clsx(
                        "flex h-5 w-5 shrink-0 items-center justify-center rounded border",
                        row.enabled ? "border-purple-500 bg-purple-600 text-white" : "border-zinc-600",
                      )}
                      data-testid={`wizard-account-${row.id}-toggle`}
                    >
                      {row.enabled && <Check size={12} />}
                    </button>
                    <Icon size={16} className={clsx("shrink-0", tone)} />
                    <input
                      type="text"
                      value={row.name}
                      disabled={!row.enabled}
                      onChange={(event) => updateRow(row.id, { name: event.target.value })}
                      className={clsx(FIELD, "min-w-0 flex-1 py-1.5")}
                      aria-label={`${STARTER_ACCOUNTS.find((s) => s.id === row.id)?.name} name`}
                      data-testid={`wizard-account-${row.id}-name`}
                    />
                    {row.enabled && (
                      // Wide enough for "12,34,56,789.00" beside the symbol at every window size.
                      <div className="relative w-48 shrink-0">
                        <span className="pointer-events-none absolute top-1/2 left-2 -translate-y-1/2 text-xs text-zinc-500">
                          {symbol}
                        </span>
                        <input
                          type="text"
                          inputMode="decimal"
                          autoComplete="off"
                          value={row.balance}
                          placeholder="0"
                          onChange={(event) => {
                            updateRow(row.id, { balance: event.target.value });
                            setMessage(null);
                          }}
                          className={clsx(FIELD, "w-full py-1.5 pl-9 text-right")}
                          aria-label={`${STARTER_ACCOUNTS.find((s) => s.id === row.id)?.name} opening balance`}
                          data-testid={`wizard-account-${row.id}-balance`}
                        />
                      </div>
                    )}
                  </div>
                );
              })}
            </div>
            {message && (
              <p className="mt-3 text-xs text-red-400" role="alert" data-testid="wizard-message">
                {message}
              </p>
            )}
            <p className="mt-3 text-xs text-zinc-500">You can rename, delete, or create more accounts anytime in Accounts tab.</p>
          </div>
        )}

        {step === 3 && (
          <div>
            <StepHeading title="Security & Finish" line="Optional passcode protection" />
            <div className="flex items-center gap-3 rounded-lg border border-zinc-800 bg-zinc-950 p-3">
              <ShieldCheck size={20} className="shrink-0 text-purple-400" />
              <div className="flex-1">
                <div className="text-sm font-bold text-white">Lock with 6-Digit PIN</div>
                <div className="text-xs text-zinc-400">Require PIN when opening app</div>
              </div>
              <button
                type="button"
                role="switch"
                aria-checked={pinEnabled}
                aria-label="Lock with 6-Digit PIN"
                onClick={() => {
                  setPinEnabled((on) => !on);
                  setMessage(null);
                }}
                className={clsx("relative h-6 w-11 shrink-0 rounded-full transition-colors", pinEnabled ? "bg-purple-600" : "bg-zinc-700")}
                data-testid="wizard-pin-switch"
              >
                <span className={clsx("absolute top-0.5 h-5 w-5 rounded-full bg-white transition-all", pinEnabled ? "left-5" : "left-0.5")} />
              </button>
            </div>

            {pinEnabled && (
              <div className="mt-3 rounded-lg border border-zinc-800 bg-zinc-950 p-3">
                <div className="grid grid-cols-2 gap-3">
                  {(
                    [
                      ["6-Digit PIN", pin, setPin, "wizard-pin"],
                      ["Confirm PIN", confirmPin, setConfirmPin, "wizard-pin-confirm"],
                    ] as const
                  ).map(([label, value, setValue, testId]) => (
                    <label key={label} className="block">
                      <span className="mb-1 block text-xs font-semibold text-zinc-400">{label}</span>
                      <input
                        type={showPin ? "text" : "password"}
                        inputMode="numeric"
                        maxLength={PIN_LENGTH}
                        value={value}
                        placeholder="••••••"
                        onChange={(event) => {
                          setValue(pinDigits(event.target.value));
                          setMessage(null);
                        }}
                        className={clsx(FIELD, "w-full text-center font-mono tracking-widest")}
                        autoComplete="off"
                        data-testid={testId}
                      />
                    </label>
                  ))}
                </div>
                <div className="mt-2 flex items-center justify-between gap-2 text-xs">
                  <button
                    type="button"
                    onClick={() => setShowPin((shown) => !shown)}
                    className="flex items-center gap-1 text-purple-400 hover:text-purple-300"
                  >
                    {showPin ? <EyeOff size={13} /> : <Eye size={13} />}
                    {showPin ? "Hide" : "Show"}
                  </button>
                  {message && (
                    <span className="text-right text-red-400" role="alert" data-testid="wizard-message">
                      {message}
                    </span>
                  )}
                </div>
              </div>
            )}

            <div className="mt-3 flex items-center justify-between rounded-lg border border-zinc-800 bg-zinc-950 px-3 py-2 text-xs">
              <span className="text-zinc-400">Ready to start with:</span>
              <span className="font-bold text-white" data-testid="wizard-summary">
                {currency} • {enabledCount} Account(s)
              </span>
            </div>
            {!pinEnabled && message && (
              <p className="mt-2 text-xs text-red-400" role="alert" data-testid="wizard-message">
                {message}
              </p>
            )}
          </div>
        )}
      </div>

      <div className="flex items-center justify-between border-t border-zinc-800 px-5 py-4">
        {step > 1 ? (
          <button
            type="button"
            onClick={() => go((step - 1) as Step)}
            disabled={saving}
            className="flex items-center gap-1 rounded-lg px-3 py-2 text-sm text-zinc-300 hover:bg-zinc-800 disabled:opacity-50"
            data-testid="wizard-back"
          >
            <ChevronLeft size={16} />
            Back
          </button>
        ) : (
          <span />
        )}
        {step < 3 ? (
          <button
            type="button"
            onClick={() => go((step + 1) as Step)}
            className="flex items-center gap-1 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
            data-testid="wizard-next"
          >
            Next
            <ChevronRight size={16} />
          </button>
        ) : (
          <button
            type="button"
            onClick={() => void finish()}
            disabled={saving}
            className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500 disabled:opacity-50"
            data-testid="wizard-launch"
          >
            {saving ? <RefreshCw size={16} className="animate-spin" /> : <Lock size={16} />}
            {saving ? "Setting up..." : "Launch Tavrine"}
          </button>
        )}
      </div>
    </ModalOverlay>
  );
}
