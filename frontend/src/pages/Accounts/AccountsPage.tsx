import { useEffect, useRef, useState } from "react";
import clsx from "clsx";
import { Archive, ArchiveRestore, List, Pencil, Plus, Trash2, Wallet } from "lucide-react";
import { formatCurrency } from "../../format";
import { errorMessage, useAppStore } from "../../store";
import type { Account, AccountLedgerEntry } from "../../store/types";
import { useFormatRefresh } from "../shared/useFormatRefresh";
import { AccountFormDialog } from "./AccountFormDialog";
import {
  NEW_ACCOUNT_FIELDS,
  checkCreateAccount,
  checkUpdateAccount,
  editFieldsFor,
  type AccountFormFields,
  type Checked,
} from "./accountForm";
import { accountTypeCaption, accountTypeLook } from "./accountTypes";
import { LedgerDialog } from "./LedgerDialog";

type OpenDialog = { kind: "none" } | { kind: "create" } | { kind: "edit"; account: Account } | { kind: "ledger"; account: Account };

const CARD_BUTTON = "rounded-md p-1 text-zinc-400 hover:bg-zinc-800";

interface AccountCardProps {
  account: Account;
  onLedger: () => void;
  onEdit: () => void;
  onArchive: () => void;
  onDelete: () => void;
}

function AccountCard({ account, onLedger, onEdit, onArchive, onDelete }: AccountCardProps) {
  const look = accountTypeLook(account.type);
  const Icon = look.icon;
  const archived = account.is_archived === 1;
  const color = account.color;
  return (
    <div
      data-testid="account-card"
      data-account-id={account.id}
      className={clsx(
        "flex flex-col rounded-2xl border border-zinc-800 p-5",
        archived ? "bg-zinc-950 opacity-65" : "bg-zinc-900",
      )}
    >
      <div className="flex items-start justify-between gap-3">
        <div className="flex min-w-0 items-center gap-3">
          <div
            className="flex h-11 w-11 shrink-0 items-center justify-center rounded-xl border"
            style={
              color
                ? { backgroundColor: `${color}20`, borderColor: `${color}40` }
                : { backgroundColor: "#27272a", borderColor: "#3f3f46" }
            }
          >
            <Icon size={20} className={look.tone} />
          </div>
          <div className="min-w-0">
            <div className="flex flex-wrap items-center gap-x-2">
              <h3 className="font-bold break-words text-white" data-testid="account-name">
                {account.name}
              </h3>
              {archived && (
                <span className="shrink-0 rounded bg-zinc-800 px-1.5 py-0.5 text-[10px] font-bold text-zinc-400">Archived</span>
              )}
            </div>
            <p className="text-xs font-semibold break-words text-zinc-500">
              {accountTypeCaption(account.type)} • {account.currency}
            </p>
          </div>
        </div>
        <div className="flex shrink-0">
          <button type="button" title="View Ledger" aria-label="View Ledger" data-testid="account-ledger" onClick={onLedger} className={`${CARD_BUTTON} hover:text-purple-400`}>
            <List size={14} />
          </button>
          <button type="button" title="Edit Account" aria-label="Edit Account" data-testid="account-edit" onClick={onEdit} className={`${CARD_BUTTON} hover:text-blue-400`}>
            <Pencil size={14} />
          </button>
          {archived ? (
            <button type="button" title="Restore Account" aria-label="Restore Account" data-testid="account-archive" onClick={onArchive} className={`${CARD_BUTTON} text-emerald-400`}>
              <ArchiveRestore size={14} />
            </button>
          ) : (
            <button type="button" title="Archive Account" aria-label="Archive Account" data-testid="account-archive" onClick={onArchive} className={`${CARD_BUTTON} hover:text-amber-400`}>
              <Archive size={14} />
            </button>
          )}
          <button type="button" title="Delete Account" aria-label="Delete Account" data-testid="account-delete" onClick={onDelete} className={`${CARD_BUTTON} hover:text-red-400`}>
            <Trash2 size={14} />
          </button>
        </div>
      </div>

      <div className="mt-5">
        <p className="text-xs font-semibold text-zinc-500">Current Balance</p>
        <p className="truncate text-2xl font-black text-emerald-400" data-testid="account-balance">
          {formatCurrency(account.current_balance, account.currency)}
        </p>
      </div>

      <div className="mt-4 flex items-center justify-between border-t border-zinc-800 pt-3 text-xs text-zinc-500">
        <span className="truncate">Opening: {formatCurrency(account.opening_balance, account.currency)}</span>
        <span className="shrink-0">ID #{account.id}</span>
      </div>
    </div>
  );
}

export function AccountsPage() {
  const accounts = useAppStore((s) => s.accounts);
  const loadAccounts = useAppStore((s) => s.loadAccounts);
  const createAccount = useAppStore((s) => s.createAccount);
  const updateAccount = useAppStore((s) => s.updateAccount);
  const archiveAccount = useAppStore((s) => s.archiveAccount);
  const deleteAccount = useAppStore((s) => s.deleteAccount);
  const fetchLedger = useAppStore((s) => s.fetchLedger);
  useFormatRefresh();

  const [showArchived, setShowArchived] = useState(false);
  const [dialog, setDialog] = useState<OpenDialog>({ kind: "none" });
  const [fields, setFields] = useState<AccountFormFields>(NEW_ACCOUNT_FIELDS);
  const [formError, setFormError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [ledgerRows, setLedgerRows] = useState<AccountLedgerEntry[]>([]);
  const [ledgerLoading, setLedgerLoading] = useState(false);
  // Only the answer to the latest ledger request may fill the dialog.
  const ledgerRequest = useRef(0);

  useEffect(() => {
    void loadAccounts(showArchived);
  }, [showArchived, loadAccounts]);

  // The store may hold archived accounts after an archive or delete, whatever the check box says.
  const shown = showArchived ? accounts : accounts.filter((account) => account.is_archived === 0);

  const closeDialog = () => {
    ledgerRequest.current += 1;
    setDialog({ kind: "none" });
  };

  const openCreate = () => {
    setFields(NEW_ACCOUNT_FIELDS);
    setFormError(null);
    setDialog({ kind: "create" });
  };

  const openEdit = (account: Account) => {
    setFields(editFieldsFor(account));
    setFormError(null);
    setDialog({ kind: "edit", account });
  };

  // Runs a checked request; a refusal stays in the open dialog with the user's input.
  const save = async <P,>(checked: Checked<P>, send: (payload: P) => Promise<unknown>, afterSave: () => void) => {
    if ("error" in checked) {
      setFormError(checked.error);
      return;
    }
    setSaving(true);
    try {
      await send(checked.payload);
      afterSave();
      setDialog({ kind: "none" });
    } catch (err) {
      setFormError(errorMessage(err));
    } finally {
      setSaving(false);
    }
  };

  const submitForm = () => {
    if (saving) return;
    setFormError(null);
    if (dialog.kind === "create") {
      void save(checkCreateAccount(fields), createAccount, () => setFields(NEW_ACCOUNT_FIELDS));
    } else if (dialog.kind === "edit") {
      const { id } = dialog.account;
      void save(checkUpdateAccount(fields), (payload) => updateAccount(id, payload), () => undefined);
    }
  };

  const toggleArchive = async (account: Account) => {
    try {
      await archiveAccount(account.id, account.is_archived === 0);
    } catch (err) {
      window.alert(errorMessage(err));
    }
  };

  const remove = async (account: Account) => {
    if (!window.confirm(`Are you sure you want to delete account "${account.name}"? This action cannot be undone.`)) return;
    try {
      await deleteAccount(account.id);
    } catch (err) {
      window.alert(errorMessage(err));
    }
  };

  const openLedger = async (account: Account) => {
    const request = ++ledgerRequest.current;
    setDialog({ kind: "ledger", account });
    setLedgerRows([]);
    setLedgerLoading(true);
    try {
      const rows = await fetchLedger(account.id);
      if (request === ledgerRequest.current) setLedgerRows(rows);
    } catch (err) {
      if (request === ledgerRequest.current) window.alert(errorMessage(err));
    } finally {
      if (request === ledgerRequest.current) setLedgerLoading(false);
    }
  };

  return (
    <div className="space-y-6" data-testid="accounts-page">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-black text-white">Accounts</h1>
          <p className="text-sm text-zinc-400">Maintain bank accounts, cash wallets, and investment books</p>
        </div>
        <div className="flex items-center gap-4">
          <label className="flex cursor-pointer items-center gap-2 text-sm font-semibold text-zinc-300">
            <input
              type="checkbox"
              data-testid="accounts-show-archived"
              checked={showArchived}
              onChange={(event) => setShowArchived(event.target.checked)}
            />
            Show Archived
          </label>
          <button
            type="button"
            data-testid="accounts-add"
            onClick={openCreate}
            className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
          >
            <Plus size={16} />
            Add Account
          </button>
        </div>
      </div>

      {shown.length === 0 ? (
        <div className="flex flex-col items-center rounded-2xl border border-dashed border-zinc-800 bg-zinc-900 px-6 py-16 text-center" data-testid="accounts-empty">
          <Wallet size={40} className="mb-3 text-zinc-600" />
          <h2 className="text-lg font-bold text-white">{showArchived ? "No accounts found" : "No active accounts"}</h2>
          <p className="mt-1 text-sm text-zinc-400">Add your first account (bank, cash, or investment) to start tracking.</p>
          <button
            type="button"
            data-testid="accounts-create-first"
            onClick={openCreate}
            className="mt-5 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
          >
            Create Account
          </button>
        </div>
      ) : (
        <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3" data-testid="accounts-grid">
          {shown.map((account) => (
            <AccountCard
              key={account.id}
              account={account}
              onLedger={() => void openLedger(account)}
              onEdit={() => openEdit(account)}
              onArchive={() => void toggleArchive(account)}
              onDelete={() => void remove(account)}
            />
          ))}
        </div>
      )}

      {(dialog.kind === "create" || dialog.kind === "edit") && (
        <AccountFormDialog
          mode={dialog.kind}
          fields={fields}
          onChange={(patch) => setFields((current) => ({ ...current, ...patch }))}
          error={formError}
          saving={saving}
          onSubmit={submitForm}
          onClose={closeDialog}
        />
      )}
      {dialog.kind === "ledger" && (
        <LedgerDialog account={dialog.account} rows={ledgerRows} loading={ledgerLoading} onClose={closeDialog} />
      )}
    </div>
  );
}
