import { useEffect, useState, type ReactNode } from "react";
import clsx from "clsx";
import { Moon, Pen, Sparkles, Sun } from "lucide-react";
import { OPEN_WIZARD_EVENT, setDateFormat, setNumberFormat, type DateFormat, type NumberFormat } from "../../format";
import { baseCurrencyOf, useAppStore } from "../../store";
import { captionText, choiceClass, rowClass, secondaryButtonClass, sectionClass, titleText } from "../settingsStyles";
import { BaseCurrencyDialog } from "./BaseCurrencyDialog";
import { CategoryManagementRow } from "./CategoryManagementRow";

const DATE_FORMAT_CHOICES: ReadonlyArray<{ value: DateFormat; label: string }> = [
  { value: "YYYY-MM-DD", label: "YYYY-MM-DD (ISO)" },
  { value: "DD/MM/YYYY", label: "DD/MM/YYYY (UK/EU/IN)" },
  { value: "MM/DD/YYYY", label: "MM/DD/YYYY (US)" },
];

function SettingRow({ label, caption, children, testId }: { label: string; caption: string; children: ReactNode; testId: string }) {
  const theme = useAppStore((s) => s.theme);
  return (
    <div className={clsx(rowClass(theme), "flex flex-wrap items-center justify-between gap-3")} data-testid={testId}>
      <div className="min-w-48 flex-1">
        <div className={clsx("text-sm font-bold", titleText(theme))}>{label}</div>
        <div className={clsx("text-xs", captionText(theme))}>{caption}</div>
      </div>
      <div className="flex flex-wrap items-center gap-2">{children}</div>
    </div>
  );
}

interface GeneralPreferencesSectionProps {
  /** Read by the page on mount and at every format-change event. */
  numberFormat: NumberFormat;
  dateFormat: DateFormat;
}

export function GeneralPreferencesSection({ numberFormat, dateFormat }: GeneralPreferencesSectionProps) {
  const theme = useAppStore((s) => s.theme);
  const settings = useAppStore((s) => s.settings);
  const setTheme = useAppStore((s) => s.setTheme);

  const [dialogOpen, setDialogOpen] = useState(false);
  const [selection, setSelection] = useState(() => baseCurrencyOf(settings));
  const [error, setError] = useState<string | null>(null);
  const [applyPresets, setApplyPresets] = useState(true);

  // The selection follows the stored base currency, and only that: between openings it keeps what was chosen.
  useEffect(() => {
    if (settings) setSelection(settings.base_currency);
  }, [settings]);

  const light = theme === "light";

  return (
    <section className={sectionClass(theme)} data-testid="settings-general">
      <h2 className={clsx("mb-4 text-lg font-bold", titleText(theme))}>General Preferences &amp; Localization</h2>
      <div className="grid gap-3 md:grid-cols-2">
        <SettingRow label="Base Currency" caption="Global currency used for consolidated totals" testId="settings-base-currency">
          <span
            className={clsx("rounded-md border px-2 py-1 font-mono text-sm font-bold", light ? "border-purple-300 text-purple-700" : "border-purple-500/50 text-purple-300")}
            data-testid="settings-base-currency-code"
          >
            {settings?.base_currency}
          </span>
          <button
            type="button"
            onClick={() => setDialogOpen(true)}
            title="Change Base Currency"
            aria-label="Change Base Currency"
            className={secondaryButtonClass(theme)}
            data-testid="settings-change-base-currency"
          >
            <Pen size={14} />
          </button>
        </SettingRow>

        <SettingRow
          label="Number System"
          caption={numberFormat === "international" ? "International: 1,000,000.00" : "Indian: 10,00,000.00"}
          testId="settings-number-system"
        >
          <button
            type="button"
            title="Thousands, Millions, Billions"
            onClick={() => setNumberFormat("international")}
            className={choiceClass(theme, numberFormat === "international")}
            aria-pressed={numberFormat === "international"}
          >
            Millions
          </button>
          <button
            type="button"
            title="Thousands, Lakhs, Crores"
            onClick={() => setNumberFormat("indian")}
            className={choiceClass(theme, numberFormat === "indian")}
            aria-pressed={numberFormat === "indian"}
          >
            Lakhs
          </button>
        </SettingRow>

        <SettingRow label="Date Format" caption="Calendar display format" testId="settings-date-format">
          <select
            value={dateFormat}
            onChange={(event) => setDateFormat(event.target.value as DateFormat)}
            aria-label="Date Format"
            className={clsx(
              "rounded-lg border px-2 py-1.5 text-xs",
              light ? "border-slate-200 bg-white text-slate-800" : "border-zinc-700 bg-zinc-900 text-zinc-200",
            )}
            data-testid="settings-date-format-select"
          >
            {DATE_FORMAT_CHOICES.map((format) => (
              <option key={format.value} value={format.value}>
                {format.label}
              </option>
            ))}
          </select>
        </SettingRow>

        <SettingRow
          label="Application Theme"
          caption="Switch between Apple-style Day Theme (Light) and Night Theme (Dark)"
          testId="settings-theme"
        >
          <button type="button" onClick={() => void setTheme("light")} className={clsx(choiceClass(theme, light), "flex items-center gap-1")} aria-pressed={light}>
            <Sun size={13} />
            Day Theme (Light)
          </button>
          <button type="button" onClick={() => void setTheme("dark")} className={clsx(choiceClass(theme, !light), "flex items-center gap-1")} aria-pressed={!light}>
            <Moon size={13} />
            Night Theme (Dark)
          </button>
        </SettingRow>
      </div>

      <div className="mt-3 space-y-3">
        <CategoryManagementRow />
        <SettingRow
          label="Quick Setup Wizard"
          caption="Re-run the step-by-step onboarding wizard to personalize currency, starting accounts, and security"
          testId="settings-wizard"
        >
          <button
            type="button"
            onClick={() => window.dispatchEvent(new Event(OPEN_WIZARD_EVENT))}
            className={secondaryButtonClass(theme)}
            data-testid="settings-run-wizard"
          >
            <Sparkles size={16} />
            Run Setup Wizard
          </button>
        </SettingRow>
      </div>

      {dialogOpen && (
        <BaseCurrencyDialog
          selection={selection}
          onSelectionChange={setSelection}
          error={error}
          onErrorChange={setError}
          applyPresets={applyPresets}
          onApplyPresetsChange={setApplyPresets}
          onClose={() => setDialogOpen(false)}
        />
      )}
    </section>
  );
}
