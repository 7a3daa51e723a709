// The dialogs that move money on one debt: a repayment, a further draw and a direct spend.
import type { FormEvent, ReactNode } from "react";
import { formatCurrency } from "../../format";
import type { Account, Category, DebtItem } from "../../store/types";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { accountBalanceText } from "../shared/accountChoices";
import { FIELD, LABEL } from "../shared/formStyles";
import { drawQuickAmounts, repaymentQuickAmounts, type MoveFields, type QuickAmount, type SpendFields } from "./debtForms";
import { availableCredit } from "./debtModel";

interface CommonProps {
  debt: DebtItem;
  baseCurrency: string;
  error: string | null;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

interface FrameProps extends Pick<CommonProps, "error" | "saving" | "onSubmit" | "onClose"> {
  prefix: string;
  title: string;
  subtitle: string;
  submitLabel: string;
  busyLabel: string;
  children: ReactNode;
}

function MoveFrame({ prefix, title, subtitle, submitLabel, busyLabel, error, saving, onSubmit, onClose, children }: FrameProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <DialogFrame titleId={`${prefix}-form-title`} testId={`${prefix}-form`} wide onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId={`${prefix}-form-close`}>
        <div>
          <h2 id={`${prefix}-form-title`} className="text-lg font-bold text-white">{title}</h2>
          <p className="text-xs text-zinc-400">{subtitle}</p>
        </div>
      </DialogHeader>
      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        <DialogError message={error} testId={`${prefix}-form-error`} withIcon />
        {children}
        <DialogFooter look="filled" onCancel={onClose} cancelTestId={`${prefix}-form-cancel`}>
          <DialogSaveButton look="filled" saving={saving} testId={`${prefix}-form-save`}>
            {saving ? busyLabel : submitLabel}
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}

interface MoveDialogProps extends CommonProps {
  fields: MoveFields;
  onFields: (fields: MoveFields) => void;
  accounts: readonly Account[];
}

interface MoveLayout {
  prefix: "repay" | "draw";
  amountLabel: string;
  quickLabels: Record<string, (amount: string) => string>;
  quick: QuickAmount[];
  dateLabel: string;
  switchLabel: string;
  /** An account choice; balance is already formatted in the account's own currency. */
  accountLabel: (account: Account, balance: string) => string;
  notesLabel: string;
  notesPlaceholder: string;
}

function MoveFieldsBody({ layout, fields, onFields, accounts, baseCurrency }: { layout: MoveLayout } & Pick<MoveDialogProps, "fields" | "onFields" | "accounts" | "baseCurrency">) {
  const set = (patch: Partial<MoveFields>) => onFields({ ...fields, ...patch });
  const { prefix } = layout;
  return (
    <>
      <div>
        <label htmlFor={`${prefix}-amount`} className={LABEL}>{layout.amountLabel} ({baseCurrency}) *</label>
        <input
          id={`${prefix}-amount`} type="number" required min="0.01" step="any" placeholder="0.00" data-autofocus data-testid={`${prefix}-amount`}
          value={fields.amount} onChange={(event) => set({ amount: event.target.value })} className={FIELD}
        />
        {layout.quick.length > 0 && (
          <div className="mt-2 flex flex-wrap gap-2">
            {layout.quick.map((quick) => (
              <button
                key={quick.key} type="button" data-testid={`${prefix}-quick-${quick.key}`} onClick={() => set({ amount: String(quick.amount) })}
                className="rounded-md border border-zinc-700 px-2 py-1 text-[11px] font-bold text-zinc-300 hover:bg-zinc-800"
              >
                {layout.quickLabels[quick.key](formatCurrency(quick.amount, baseCurrency))}
              </button>
            ))}
          </div>
        )}
      </div>
      <div>
        <label htmlFor={`${prefix}-date`} className={LABEL}>{layout.dateLabel}</label>
        <input id={`${prefix}-date`} type="date" required data-testid={`${prefix}-date`} value={fields.date} onChange={(event) => set({ date: event.target.value })} className={FIELD} />
      </div>
      {accounts.length > 0 && (
        <div className="space-y-2">
          <label className="flex cursor-pointer items-center gap-2 text-xs font-semibold text-zinc-300">
            <input type="checkbox" data-testid={`${prefix}-account-on`} checked={fields.accountOn} onChange={(event) => set({ accountOn: event.target.checked })} />
            {layout.switchLabel}
          </label>
          {fields.accountOn && (
            <select aria-label="Account" data-testid={`${prefix}-account`} value={fields.accountId} onChange={(event) => set({ accountId: event.target.value })} className={FIELD}>
              {accounts.map((account) => (
                <option key={account.id} value={account.id}>
                  {layout.accountLabel(account, accountBalanceText(account))}
                </option>
              ))}
            </select>
          )}
        </div>
      )}
      <div>
        <label htmlFor={`${prefix}-notes`} className={LABEL}>{layout.notesLabel}</label>
        <input id={`${prefix}-notes`} type="text" data-testid={`${prefix}-notes`} placeholder={layout.notesPlaceholder} value={fields.notes} onChange={(event) => set({ notes: event.target.value })} className={FIELD} />
      </div>
    </>
  );
}

export function RepayDialog(props: MoveDialogProps) {
  const { debt, baseCurrency } = props;
  const layout: MoveLayout = {
    prefix: "repay",
    amountLabel: "Repayment Amount",
    quick: repaymentQuickAmounts(debt),
    quickLabels: {
      full: (amount) => `Full Balance (${amount})`,
      half: () => "50% Balance",
      emi: (amount) => `Monthly EMI (${amount})`,
    },
    dateLabel: "Payment Date *",
    switchLabel: "Deduct funds from Account (records Expense)?",
    accountLabel: (account, money) => `${account.name} - Balance: ${money}`,
    notesLabel: "Notes / Reference",
    notesPlaceholder: "e.g. UPI Ref #49281, Partial clearance",
  };
  return (
    <MoveFrame prefix="repay" title="Record Repayment" subtitle={`Pay towards ${debt.name}`} submitLabel="Confirm Repayment" busyLabel="Recording..." {...props}>
      <div className="flex items-center justify-between rounded-xl border border-zinc-800 bg-zinc-950 px-4 py-3 text-sm">
        <span className="text-zinc-400">Current Outstanding:</span>
        <span className="font-black text-rose-400" data-testid="repay-outstanding">{formatCurrency(debt.current_balance, baseCurrency)}</span>
      </div>
      <MoveFieldsBody layout={layout} {...props} />
    </MoveFrame>
  );
}

export function DrawDialog(props: MoveDialogProps) {
  const { debt, baseCurrency } = props;
  const layout: MoveLayout = {
    prefix: "draw",
    amountLabel: "Amount to Draw",
    quick: drawQuickAmounts(debt),
    quickLabels: {
      full: (amount) => `Full Available (${amount})`,
      half: () => "50% Available",
    },
    dateLabel: "Date Drawn *",
    switchLabel: "Deposit drawn money into Account (records Income)?",
    accountLabel: (account, money) => `${account.name} - Current Balance: ${money}`,
    notesLabel: "Reason / Notes",
    notesPlaceholder: "e.g. Emergency home repair, Advance draw",
  };
  return (
    <MoveFrame prefix="draw" title="Draw / Borrow More" subtitle={`Withdraw from ${debt.name}`} submitLabel="Confirm Draw" busyLabel="Drawing..." {...props}>
      <div className="flex items-center justify-between rounded-xl border border-zinc-800 bg-zinc-950 px-4 py-3 text-sm">
        <span className="text-zinc-400">Available Credit Line:</span>
        <span className="font-black text-emerald-400" data-testid="draw-available">{formatCurrency(availableCredit(debt), baseCurrency)}</span>
      </div>
      <MoveFieldsBody layout={layout} {...props} />
    </MoveFrame>
  );
}

interface SpendDialogProps extends CommonProps {
  fields: SpendFields;
  onFields: (fields: SpendFields) => void;
  categories: readonly Category[];
}

export function SpendDialog({ fields, onFields, categories, ...props }: SpendDialogProps) {
  const set = (patch: Partial<SpendFields>) => onFields({ ...fields, ...patch });
  return (
    <MoveFrame prefix="spend" title="Direct Spend from Facility" subtitle={`Record a swipe/expense on ${props.debt.name}`} submitLabel="Record Spend" busyLabel="Recording..." {...props}>
      <div>
        <label htmlFor="spend-amount" className={LABEL}>Expense Amount ({props.baseCurrency}) *</label>
        <input id="spend-amount" type="number" required min="0.01" step="any" placeholder="0.00" data-autofocus data-testid="spend-amount" value={fields.amount} onChange={(event) => set({ amount: event.target.value })} className={FIELD} />
      </div>
      <div>
        <label htmlFor="spend-category" className={LABEL}>Category</label>
        <select id="spend-category" data-testid="spend-category" value={fields.categoryId} onChange={(event) => set({ categoryId: event.target.value })} className={FIELD}>
          <option value="">-- No Category --</option>
          {categories.map((category) => (
            <option key={category.id} value={category.id}>{category.name}</option>
          ))}
        </select>
      </div>
      <div>
        <label htmlFor="spend-date" className={LABEL}>Date *</label>
        <input id="spend-date" type="date" required data-testid="spend-date" value={fields.date} onChange={(event) => set({ date: event.target.value })} className={FIELD} />
      </div>
      <div>
        <label htmlFor="spend-notes" className={LABEL}>Item Description / Notes</label>
        <input id="spend-notes" type="text" data-testid="spend-notes" placeholder="e.g. Flight tickets, Groceries, Medical bill" value={fields.notes} onChange={(event) => set({ notes: event.target.value })} className={FIELD} />
      </div>
    </MoveFrame>
  );
}
