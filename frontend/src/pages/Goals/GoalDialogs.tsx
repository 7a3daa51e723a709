// The create and edit dialogs of a goal, and the deposit / withdrawal dialog.
import type { FormEvent } from "react";
import clsx from "clsx";
import { ArrowDownLeft, ArrowUpRight, CircleAlert, Coins, Pencil, Target } from "lucide-react";
import type { Account, Goal } from "../../store/types";
import { ColorSwatchPicker } from "../shared/ColorSwatchPicker";
import { DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { FIELD, LABEL } from "../shared/formStyles";
import { GOAL_COLORS, type ContributionMode, type GoalFields } from "./goalModel";

function ErrorBox({ message, testId }: { message: string | null; testId: string }) {
  if (!message) return null;
  return (
    <div role="alert" data-testid={testId} className="flex items-center gap-2 rounded-lg border border-rose-500/40 bg-rose-500/10 px-3 py-2 text-sm text-rose-400">
      <CircleAlert size={16} className="shrink-0" />
      {message}
    </div>
  );
}

const submitted = (onSubmit: () => void) => (event: FormEvent) => {
  event.preventDefault();
  onSubmit();
};

interface GoalFormDialogProps {
  mode: "create" | "edit";
  goal?: Goal;
  fields: GoalFields;
  onFields: (fields: GoalFields) => void;
  accounts: readonly Account[];
  baseCurrency: string;
  error: string | null;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

export function GoalFormDialog({ mode, goal, fields, onFields, accounts, baseCurrency, error, saving, onSubmit, onClose }: GoalFormDialogProps) {
  const set = (patch: Partial<GoalFields>) => onFields({ ...fields, ...patch });
  const creating = mode === "create";
  const Icon = creating ? Target : Pencil;
  return (
    <DialogFrame titleId="goal-form-title" testId="goal-form" onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="goal-form-close">
        <h2 id="goal-form-title" className="flex items-center gap-2 text-lg font-bold text-white">
          <Icon size={18} className="text-purple-400" />
          {creating ? "Create Savings Goal" : `Edit Goal: ${goal?.name ?? ""}`}
        </h2>
      </DialogHeader>
      <form onSubmit={submitted(onSubmit)} className="space-y-4 px-6 py-5">
        <ErrorBox message={error} testId="goal-form-error" />
        <div>
          <label htmlFor="goal-name" className={LABEL}>Goal Name *</label>
          <input
            id="goal-name" type="text" required data-autofocus data-testid="goal-form-name"
            placeholder={creating ? "e.g. Emergency Fund, New Laptop, Japan Trip" : undefined}
            value={fields.name} onChange={(event) => set({ name: event.target.value })} className={FIELD}
          />
        </div>
        <div className="grid gap-4 sm:grid-cols-2">
          <div>
            <label htmlFor="goal-target" className={LABEL}>Target Amount ({baseCurrency}) *</label>
            <input
              id="goal-target" type="number" required min="1" step="0.01" data-testid="goal-form-target" placeholder={creating ? "50000" : undefined}
              value={fields.target} onChange={(event) => set({ target: event.target.value })} className={FIELD}
            />
          </div>
          <div>
            <label htmlFor="goal-saved" className={LABEL}>
              {creating ? `Initial Saved Amount (${baseCurrency})` : `Current Saved (${baseCurrency}) *`}
            </label>
            <input
              id="goal-saved" type="number" min="0" step="0.01" data-testid="goal-form-saved" placeholder={creating ? "0.00" : undefined}
              value={fields.saved} onChange={(event) => set({ saved: event.target.value })} className={FIELD}
            />
          </div>
        </div>
        <div className="grid gap-4 sm:grid-cols-2">
          <div>
            <label htmlFor="goal-date" className={LABEL}>{creating ? "Target Date (Optional)" : "Target Date"}</label>
            <input id="goal-date" type="date" data-testid="goal-form-date" value={fields.targetDate} onChange={(event) => set({ targetDate: event.target.value })} className={FIELD} />
          </div>
          {creating ? (
            <div>
              <label htmlFor="goal-account" className={LABEL}>Linked Account (Optional)</label>
              <select id="goal-account" data-testid="goal-form-account" value={fields.accountId} onChange={(event) => set({ accountId: event.target.value })} className={FIELD}>
                <option value="">-- None (Generic Goal) --</option>
                {accounts.map((account) => (
                  <option key={account.id} value={account.id}>
                    {account.name} ({account.currency})
                  </option>
                ))}
              </select>
            </div>
          ) : (
            <div>
              <label htmlFor="goal-status" className={LABEL}>Status</label>
              <select id="goal-status" data-testid="goal-form-status" value={fields.isReached} onChange={(event) => set({ isReached: Number(event.target.value) })} className={FIELD}>
                <option value={0}>In Progress</option>
                <option value={1}>Reached / Completed 🎉</option>
              </select>
            </div>
          )}
        </div>
        <ColorSwatchPicker
          label="Theme Color" swatches={GOAL_COLORS.map((swatch) => swatch.value)} value={fields.color}
          onPick={(color) => set({ color })} testIdPrefix="goal-form" look="ring"
        />
        <div>
          <label htmlFor="goal-notes" className={LABEL}>Notes</label>
          <textarea
            id="goal-notes" rows={2} data-testid="goal-form-notes" placeholder={creating ? "Motivation, specific model/link, milestone notes..." : undefined}
            value={fields.notes} onChange={(event) => set({ notes: event.target.value })} className={FIELD}
          />
        </div>
        <DialogFooter look="filled" onCancel={onClose} cancelTestId="goal-form-cancel">
          <DialogSaveButton look="filled" saving={saving} testId="goal-form-save">
            {creating ? "Create Goal" : "Save Changes"}
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}

interface ContributionDialogProps {
  goal: Goal;
  mode: ContributionMode;
  onMode: (mode: ContributionMode) => void;
  amount: string;
  onAmount: (amount: string) => void;
  note: string;
  onNote: (note: string) => void;
  baseCurrency: string;
  error: string | null;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

export function ContributionDialog(props: ContributionDialogProps) {
  const { goal, mode, onMode, amount, onAmount, note, onNote, baseCurrency, error, saving, onSubmit, onClose } = props;
  const deposit = mode === "deposit";
  const modeButton = (which: ContributionMode, label: string, Icon: typeof Coins, chosenClass: string) => (
    <button
      type="button" data-testid={`contribution-${which}`} aria-pressed={mode === which} onClick={() => onMode(which)}
      className={clsx("flex flex-1 items-center justify-center gap-2 rounded-lg border px-3 py-2 text-sm font-bold", mode === which ? chosenClass : "border-zinc-700 text-zinc-400 hover:bg-zinc-800")}
    >
      <Icon size={16} />
      {label}
    </button>
  );
  return (
    <DialogFrame titleId="contribution-title" testId="contribution-form" onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="contribution-close">
        <h2 id="contribution-title" className="flex items-center gap-2 text-lg font-bold text-white">
          <Coins size={18} className="text-amber-400" />
          Add to Goal: {goal.name}
        </h2>
      </DialogHeader>
      <form onSubmit={submitted(onSubmit)} className="space-y-4 px-6 py-5">
        <ErrorBox message={error} testId="contribution-error" />
        <div className="flex gap-2">
          {modeButton("deposit", "Deposit (Add Saved)", ArrowDownLeft, "border-emerald-500 bg-emerald-500/15 text-emerald-400")}
          {modeButton("withdraw", "Withdraw", ArrowUpRight, "border-rose-500 bg-rose-500/15 text-rose-400")}
        </div>
        <div>
          <label htmlFor="contribution-amount" className={LABEL}>Amount ({baseCurrency}) *</label>
          <input
            id="contribution-amount" type="number" required min="0.01" step="0.01" placeholder="5000" data-autofocus data-testid="contribution-amount"
            value={amount} onChange={(event) => onAmount(event.target.value)} className={FIELD}
          />
        </div>
        <div>
          <label htmlFor="contribution-note" className={LABEL}>Note</label>
          <input id="contribution-note" type="text" placeholder="e.g. Monthly savings, Salary bonus" data-testid="contribution-note" value={note} onChange={(event) => onNote(event.target.value)} className={FIELD} />
        </div>
        <div className="flex justify-end gap-3 border-t border-zinc-800 pt-4">
          <button type="button" data-testid="contribution-cancel" onClick={onClose} className="rounded-lg bg-zinc-800 px-4 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-700">
            Cancel
          </button>
          <button
            type="submit" disabled={saving} data-testid="contribution-save"
            className={clsx("rounded-lg px-5 py-2 text-sm font-bold text-white disabled:opacity-50", deposit ? "bg-emerald-600 hover:bg-emerald-500" : "bg-rose-600 hover:bg-rose-500")}
          >
            {deposit ? "Add Deposit" : "Withdraw"}
          </button>
        </div>
      </form>
    </DialogFrame>
  );
}
