import { useEffect, useId, useMemo, useRef, useState, type FormEvent, type KeyboardEvent } from "react";
import clsx from "clsx";
import {
  ArrowDownLeft,
  ArrowLeftRight,
  ArrowUpRight,
  CheckCircle2,
  Clock,
  ShieldCheck,
  X,
  type LucideIcon,
} from "lucide-react";
import { todayIso } from "../../format";
import { errorMessage, useAppStore } from "../../store";
import type { Transaction, TransactionType } from "../../store/types";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "./DialogFrame";
import { FIELD, LABEL } from "./formStyles";
import { DateOrderHint, dateHintDescribedBy } from "./LabelledField";
import {
  accountChoiceLabel,
  addTypedTag,
  buildTransactionPayload,
  categoryChoices,
  destinationAccountChoices,
  formModeOf,
  initialFormState,
  paymentTypeChoices,
  sourceAccountChoices,
  validateTransactionForm,
  type TransactionFormState,
} from "./transactionFormModel";
import { useBaseCurrency } from "./useBaseCurrency";

export interface TransactionFormModalProps {
  isOpen: boolean;
  onClose: () => void;
  /** Called after a successful save, before `onClose`. */
  onSaved?: () => void | Promise<void>;
  /** The transaction to edit or to clone; none for a new one. */
  initialTransaction?: Transaction | null;
  /** With `initialTransaction`: save a new transaction instead of changing it. */
  isClone?: boolean;
  prefillNote?: string;
  prefillType?: string;
}

const TYPE_LOOK: Record<TransactionType, { label: string; icon: LucideIcon; badge: string; selected: string }> = {
  expense: {
    label: "Expense",
    icon: ArrowDownLeft,
    badge: "bg-rose-500/15 text-rose-400",
    selected: "bg-rose-600 text-white",
  },
  income: {
    label: "Income",
    icon: ArrowUpRight,
    badge: "bg-emerald-500/15 text-emerald-400",
    selected: "bg-emerald-600 text-white",
  },
  transfer: {
    label: "Transfer",
    icon: ArrowLeftRight,
    badge: "bg-blue-500/15 text-blue-400",
    selected: "bg-blue-600 text-white",
  },
};

const TYPES: readonly TransactionType[] = ["expense", "income", "transfer"];

const DAY_MS = 24 * 60 * 60 * 1000;

/** Failures of a host's after-save work are its own; they must not surface as the form's. */
function runAfterSave(onSaved: TransactionFormModalProps["onSaved"]) {
  try {
    void Promise.resolve(onSaved?.()).catch((err) => console.error("After-save work failed:", err));
  } catch (err) {
    console.error("After-save work failed:", err);
  }
}

/** The one dialog for recording, editing and cloning a transaction. */
export function TransactionFormModal({
  isOpen,
  onClose,
  onSaved,
  initialTransaction = null,
  isClone = false,
  prefillNote,
  prefillType,
}: TransactionFormModalProps) {
  const accounts = useAppStore((s) => s.accounts);
  const categories = useAppStore((s) => s.categories);
  const paymentMethods = useAppStore((s) => s.paymentMethods);
  const baseCurrency = useBaseCurrency();
  const createTransaction = useAppStore((s) => s.createTransaction);
  const updateTransaction = useAppStore((s) => s.updateTransaction);
  const loadAccounts = useAppStore((s) => s.loadAccounts);
  const loadCategories = useAppStore((s) => s.loadCategories);

  const source = { initialTransaction, isClone, prefillNote, prefillType };
  const mode = formModeOf(source);
  const start = () => initialFormState(source, accounts, paymentMethods, todayIso());

  const [form, setForm] = useState<TransactionFormState>(start);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  // Whether the user has changed anything since the form was last set up.
  const touched = useRef(false);
  const ids = useId();

  // Set up afresh on every opening and closing and whenever the host hands in something else.
  useEffect(() => {
    touched.current = false;
    setForm(start());
    setError(null);
  }, [isOpen, initialTransaction, isClone, prefillNote, prefillType]);

  // A new account list sets the form up again, unless the user has begun typing: then only a missing
  // account is filled in, so nothing entered is lost to a re-load.
  useEffect(() => {
    if (!touched.current) {
      setForm(start());
      return;
    }
    setForm((current) => (current.accountId ? current : { ...current, accountId: start().accountId }));
  }, [accounts]);

  useEffect(() => {
    if (!isOpen) return;
    void loadAccounts(false);
    void loadCategories();
  }, [isOpen, loadAccounts, loadCategories]);

  const change = (patch: Partial<TransactionFormState>) => {
    touched.current = true;
    setForm((current) => ({ ...current, ...patch }));
  };

  const sourceChoices = useMemo(() => sourceAccountChoices(accounts, form.accountId), [accounts, form.accountId]);
  const destinationChoices = useMemo(
    () => destinationAccountChoices(accounts, form.accountId, form.transferToAccountId),
    [accounts, form.accountId, form.transferToAccountId],
  );
  const categoryList = useMemo(() => categoryChoices(categories, form.type), [categories, form.type]);
  const paymentChoices = useMemo(() => paymentTypeChoices(paymentMethods, form.paymentType), [paymentMethods, form.paymentType]);

  if (!isOpen) return null;

  const selectedAccount = accounts.find((account) => account.id === form.accountId);
  const currency = selectedAccount?.currency ?? baseCurrency;
  const isForeign = selectedAccount !== undefined && selectedAccount.currency !== baseCurrency;
  const look = TYPE_LOOK[form.type];
  const TypeIcon = look.icon;
  const isTransfer = form.type === "transfer";

  const addTag = () => change(addTypedTag(form.tags, form.tagInput));
  const onTagKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    addTag();
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    setError(null);
    const problem = validateTransactionForm(form);
    if (problem) {
      setError(problem);
      return;
    }
    const payload = buildTransactionPayload(form);
    setSaving(true);
    try {
      if (mode === "edit" && initialTransaction) await updateTransaction(initialTransaction.id, payload);
      else await createTransaction(payload);
      runAfterSave(onSaved);
      onClose();
    } catch (err) {
      setError(errorMessage(err));
    } finally {
      setSaving(false);
    }
  };

  const title = mode === "clone" ? "Clone Transaction" : mode === "edit" ? "Edit Transaction" : "New Transaction";
  const fieldId = (name: string) => `${ids}-${name}`;

  return (
    <DialogFrame titleId={fieldId("title")} testId="txn-form" wide onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="txn-form-close">
        <div className="flex items-center gap-3">
          <div className={clsx("flex h-10 w-10 items-center justify-center rounded-xl", look.badge)}>
            <TypeIcon size={20} />
          </div>
          <div>
            <h2 id={fieldId("title")} className="text-lg font-bold text-white">
              {title}
            </h2>
            <p className="text-xs text-zinc-400">
              {mode === "clone" ? "Pre-filled with past transaction details" : "Double-entry atomic ledger record"}
            </p>
          </div>
        </div>
      </DialogHeader>

      <form onSubmit={submit} className="space-y-4 px-6 py-5" data-testid="txn-form-body">
        <DialogError message={error} testId="txn-form-error" />

        <div className="grid grid-cols-3 gap-2" role="group" aria-label="Transaction type">
          {TYPES.map((type) => (
            <button
              key={type}
              type="button"
              aria-pressed={form.type === type}
              data-testid={`txn-type-${type}`}
              onClick={() => change({ type, categoryId: null })}
              className={clsx(
                "rounded-lg py-2 text-sm font-bold transition-colors",
                form.type === type ? TYPE_LOOK[type].selected : "bg-zinc-800 text-zinc-300 hover:bg-zinc-700",
              )}
            >
              {TYPE_LOOK[type].label}
            </button>
          ))}
        </div>

        {/* One above the other: an account's entry carries its balance, which must show whole. */}
        <div className="grid gap-4">
          <div>
            <label htmlFor={fieldId("account")} className={LABEL}>
              {isTransfer ? "Transfer From Account *" : "Account *"}
            </label>
            <select
              id={fieldId("account")}
              required
              data-testid="txn-account"
              value={form.accountId || ""}
              onChange={(event) => change({ accountId: Number(event.target.value) || 0 })}
              className={FIELD}
            >
              {!form.accountId && <option value="" />}
              {sourceChoices.map((account) => (
                <option key={account.id} value={account.id}>
                  {accountChoiceLabel(account)}
                </option>
              ))}
            </select>
          </div>

          {isTransfer ? (
            <div>
              <label htmlFor={fieldId("to")} className={LABEL}>
                Transfer To Account *
              </label>
              <select
                id={fieldId("to")}
                required
                data-testid="txn-transfer-to"
                value={form.transferToAccountId ?? ""}
                onChange={(event) => change({ transferToAccountId: event.target.value ? Number(event.target.value) : null })}
                className={FIELD}
              >
                <option value="">-- Select Destination Account --</option>
                {destinationChoices.map((account) => (
                  <option key={account.id} value={account.id}>
                    {accountChoiceLabel(account)}
                  </option>
                ))}
              </select>
            </div>
          ) : (
            <div>
              <label htmlFor={fieldId("category")} className={LABEL}>
                Category
              </label>
              <select
                id={fieldId("category")}
                data-testid="txn-category"
                value={form.categoryId ?? ""}
                onChange={(event) => change({ categoryId: event.target.value ? Number(event.target.value) : null })}
                className={FIELD}
              >
                <option value="">Uncategorized</option>
                {categoryList.map((category) => (
                  <option key={category.id} value={category.id}>
                    {category.parent_id != null ? `↳ ${category.name}` : category.name}
                  </option>
                ))}
              </select>
            </div>
          )}
        </div>

        <div className="grid grid-cols-[1fr_auto] gap-4">
          <div>
            <label htmlFor={fieldId("amount")} className={LABEL}>
              Amount *
            </label>
            <input
              id={fieldId("amount")}
              type="number"
              inputMode="decimal"
              step="0.01"
              min="0.01"
              required
              placeholder="0.00"
              data-testid="txn-amount"
              value={form.amount}
              onChange={(event) => change({ amount: event.target.value })}
              className={clsx(FIELD, "text-lg font-bold")}
            />
          </div>
          <div>
            <span className={LABEL}>Currency</span>
            <div
              data-testid="txn-currency"
              className="flex h-[46px] items-center gap-2 rounded-lg border border-zinc-800 bg-zinc-950 px-3 text-sm font-bold text-zinc-200"
            >
              {currency}
              {isForeign && (
                <span className="rounded bg-amber-500/20 px-1.5 py-0.5 text-[10px] font-black text-amber-400">FX</span>
              )}
            </div>
          </div>
        </div>

        <div className="grid gap-4 sm:grid-cols-2">
          <div>
            <label htmlFor={fieldId("date")} className={LABEL}>
              Date *
            </label>
            <input
              id={fieldId("date")}
              type="date"
              aria-describedby={dateHintDescribedBy(fieldId("date"))}
              required
              data-testid="txn-date"
              value={form.txnDate}
              onChange={(event) => change({ txnDate: event.target.value })}
              className={FIELD}
            />
            <DateOrderHint id={`${fieldId("date")}-order`} />
            <div className="mt-1.5 flex gap-2">
              <button
                type="button"
                data-testid="txn-date-today"
                onClick={() => change({ txnDate: todayIso() })}
                className="rounded-md bg-zinc-800 px-2 py-1 text-xs text-zinc-300 hover:bg-zinc-700"
              >
                Today
              </button>
              <button
                type="button"
                data-testid="txn-date-yesterday"
                onClick={() => change({ txnDate: todayIso(new Date(Date.now() - DAY_MS)) })}
                className="rounded-md bg-zinc-800 px-2 py-1 text-xs text-zinc-300 hover:bg-zinc-700"
              >
                Yesterday
              </button>
            </div>
          </div>
          <div>
            <label htmlFor={fieldId("payment")} className={LABEL}>
              Payment Method
            </label>
            <select
              id={fieldId("payment")}
              data-testid="txn-payment-type"
              value={form.paymentType}
              onChange={(event) => change({ paymentType: event.target.value })}
              className={FIELD}
            >
              {paymentChoices.map((choice, index) => (
                <option key={`${index}-${choice.value}`} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </select>
          </div>
        </div>

        <div>
          <label htmlFor={fieldId("note")} className={LABEL}>
            Note / Description
          </label>
          <input
            id={fieldId("note")}
            type="text"
            data-testid="txn-note"
            placeholder="e.g. Dinner with friends, Netflix subscription"
            value={form.note}
            onChange={(event) => change({ note: event.target.value })}
            className={FIELD}
          />
        </div>

        <div>
          <label htmlFor={fieldId("tag")} className={LABEL}>
            Tags
          </label>
          <div className="flex gap-2">
            <input
              id={fieldId("tag")}
              type="text"
              data-testid="txn-tag-input"
              placeholder="Type tag & press Enter"
              value={form.tagInput}
              onChange={(event) => change({ tagInput: event.target.value })}
              onKeyDown={onTagKey}
              className={FIELD}
            />
            <button
              type="button"
              data-testid="txn-tag-add"
              onClick={addTag}
              className="rounded-lg bg-zinc-800 px-4 text-sm font-semibold text-zinc-200 hover:bg-zinc-700"
            >
              Add
            </button>
          </div>
          {form.tags.length > 0 && (
            <div className="mt-2 flex flex-wrap gap-1.5">
              {form.tags.map((tag) => (
                <span
                  key={tag}
                  data-testid="txn-tag-chip"
                  className="flex items-center gap-1 rounded-full bg-purple-500/15 px-2.5 py-0.5 text-xs font-semibold text-purple-300"
                >
                  #{tag}
                  <button
                    type="button"
                    title={`Remove ${tag}`}
                    aria-label={`Remove tag ${tag}`}
                    onClick={() => change({ tags: form.tags.filter((t) => t !== tag) })}
                    className="text-purple-300 hover:text-white"
                  >
                    <X size={12} />
                  </button>
                </span>
              ))}
            </div>
          )}
        </div>

        <div className="rounded-xl border border-zinc-800 bg-zinc-950 p-4">
          <div className="flex items-center justify-between gap-3">
            <div className="flex items-center gap-3">
              <ShieldCheck size={18} className="text-purple-400" />
              <div>
                <p className="text-sm font-bold text-white">Track Warranty</p>
                <p className="text-xs text-zinc-400">Track item warranty expiration with alerts</p>
              </div>
            </div>
            <button
              type="button"
              aria-pressed={form.warrantyOn}
              data-testid="txn-warranty-toggle"
              onClick={() => change({ warrantyOn: !form.warrantyOn })}
              className={clsx(
                "rounded-lg px-3 py-1.5 text-xs font-bold",
                form.warrantyOn ? "bg-purple-600 text-white" : "bg-zinc-800 text-zinc-300 hover:bg-zinc-700",
              )}
            >
              {form.warrantyOn ? "Tracking On" : "Track Warranty"}
            </button>
          </div>
          {form.warrantyOn && (
            <div className="mt-4 grid gap-3 sm:grid-cols-2">
              <div className="sm:col-span-2">
                <label htmlFor={fieldId("w-item")} className={LABEL}>
                  Item Name *
                </label>
                <input
                  id={fieldId("w-item")}
                  type="text"
                  data-testid="txn-warranty-item"
                  placeholder={form.note || "e.g. Sony WH-1000XM5"}
                  value={form.warrantyItemName}
                  onChange={(event) => change({ warrantyItemName: event.target.value })}
                  className={FIELD}
                />
              </div>
              <div>
                <label htmlFor={fieldId("w-purchase")} className={LABEL}>
                  Purchase Date
                </label>
                <input
                  id={fieldId("w-purchase")}
                  type="date"
                  aria-describedby={dateHintDescribedBy(fieldId("w-purchase"))}
                  data-testid="txn-warranty-purchase"
                  value={form.warrantyPurchaseDate}
                  onChange={(event) => change({ warrantyPurchaseDate: event.target.value })}
                  className={FIELD}
                />
                <DateOrderHint id={`${fieldId("w-purchase")}-order`} />
              </div>
              <div>
                <label htmlFor={fieldId("w-expires")} className={LABEL}>
                  Expires On *
                </label>
                <input
                  id={fieldId("w-expires")}
                  type="date"
                  aria-describedby={dateHintDescribedBy(fieldId("w-expires"))}
                  data-testid="txn-warranty-expires"
                  value={form.warrantyExpiresOn}
                  onChange={(event) => change({ warrantyExpiresOn: event.target.value })}
                  className={FIELD}
                />
                <DateOrderHint id={`${fieldId("w-expires")}-order`} />
              </div>
              <div className="sm:col-span-2">
                <label htmlFor={fieldId("w-notes")} className={LABEL}>
                  Warranty Notes / Receipt Details
                </label>
                <input
                  id={fieldId("w-notes")}
                  type="text"
                  data-testid="txn-warranty-notes"
                  placeholder="Invoice #12345, 2 year extended coverage"
                  value={form.warrantyNotes}
                  onChange={(event) => change({ warrantyNotes: event.target.value })}
                  className={FIELD}
                />
              </div>
            </div>
          )}
        </div>

        <div className="flex items-center justify-between gap-3 rounded-xl border border-zinc-800 bg-zinc-950 p-4">
          <div>
            <p className="text-sm font-bold text-white">{form.isConfirmed ? "Confirmed Transaction" : "Pending / Uncleared"}</p>
            <p className="text-xs text-zinc-400">
              {form.isConfirmed
                ? "Verified expense/income, included in reports"
                : "Uncleared or expected payment (still impacts balance)"}
            </p>
          </div>
          <button
            type="button"
            aria-pressed={form.isConfirmed}
            data-testid="txn-confirmed-toggle"
            onClick={() => change({ isConfirmed: !form.isConfirmed })}
            className={clsx(
              "flex items-center gap-1.5 rounded-lg px-3 py-1.5 text-xs font-bold text-white",
              form.isConfirmed ? "bg-emerald-600 hover:bg-emerald-500" : "bg-amber-600 hover:bg-amber-500",
            )}
          >
            {form.isConfirmed ? <CheckCircle2 size={14} /> : <Clock size={14} />}
            {form.isConfirmed ? "Confirmed" : "Pending"}
          </button>
        </div>

        <DialogFooter look="filled" onCancel={onClose} cancelTestId="txn-cancel">
          <DialogSaveButton look="filled" saving={saving} testId="txn-save">
            {mode === "edit" ? "Save Changes" : "Record Transaction"}
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
