import type { Account, Category, CategoryKind, Id } from "../../store/types";
import { accountCodeBalanceLabel } from "../shared/accountChoices";
import { NOT_MAPPED, type ColumnMapping, type MappedField } from "./csvImportModel";
import { shownText } from "./shownText";

interface CsvMappingPanelProps {
  accounts: readonly Account[];
  categories: readonly Category[];
  targetAccountId: Id;
  onTargetAccount: (id: Id) => void;
  fallbackCategoryId: Id | null;
  onFallbackCategory: (id: Id | null) => void;
  headers: readonly string[];
  mapping: ColumnMapping;
  onMap: (field: MappedField, index: number) => void;
  fallbackType: CategoryKind;
  onToggleFallbackType: () => void;
}

const FIELD = "w-full rounded-lg border border-zinc-700 bg-zinc-950 px-3 py-2 text-sm text-white";
const LABEL = "mb-1 block text-xs font-semibold text-zinc-400";

interface ColumnSelectProps {
  field: MappedField;
  label: string;
  emptyChoice: string;
  headers: readonly string[];
  mapping: ColumnMapping;
  onMap: (field: MappedField, index: number) => void;
}

function ColumnSelect({ field, label, emptyChoice, headers, mapping, onMap }: ColumnSelectProps) {
  const id = `csv-map-${field}`;
  return (
    <div>
      <label htmlFor={id} className={LABEL}>
        {label}
      </label>
      <select
        id={id}
        data-testid={id}
        value={mapping[field]}
        onChange={(event) => onMap(field, Number(event.target.value))}
        className={FIELD}
      >
        <option value={NOT_MAPPED}>{emptyChoice}</option>
        {headers.map((header, index) => (
          <option key={index} value={index}>
            {shownText(header)}
          </option>
        ))}
      </select>
    </div>
  );
}

/** Where the rows go and which CSV column feeds which field. */
export function CsvMappingPanel(props: CsvMappingPanelProps) {
  const { accounts, categories, targetAccountId, fallbackCategoryId, headers, mapping, onMap, fallbackType } = props;
  const columns = { headers, mapping, onMap };

  return (
    <div className="grid grid-cols-1 gap-4 lg:grid-cols-2" data-testid="csv-mapping">
      <div className="space-y-4 rounded-2xl border border-zinc-800 bg-zinc-900 p-5">
        <div>
          <label htmlFor="csv-target-account" className={LABEL}>
            Target Account to Import Into *
          </label>
          <select
            id="csv-target-account"
            data-testid="csv-target-account"
            value={targetAccountId}
            onChange={(event) => props.onTargetAccount(Number(event.target.value))}
            className={FIELD}
          >
            {accounts.map((account) => (
              <option key={account.id} value={account.id}>
                {accountCodeBalanceLabel(account)}
              </option>
            ))}
          </select>
        </div>
        <div>
          <label htmlFor="csv-fallback-category" className={LABEL}>
            Fallback Category (for unmapped rows)
          </label>
          <select
            id="csv-fallback-category"
            data-testid="csv-fallback-category"
            value={fallbackCategoryId ?? ""}
            onChange={(event) => props.onFallbackCategory(event.target.value === "" ? null : Number(event.target.value))}
            className={FIELD}
          >
            <option value="">-- None (Keep Uncategorized) --</option>
            {categories.map((category) => (
              <option key={category.id} value={category.id}>
                {`${category.name} (${category.kind})`}
              </option>
            ))}
          </select>
        </div>
      </div>

      <div className="rounded-2xl border border-zinc-800 bg-zinc-900 p-5">
        <h2 className="mb-3 text-sm font-bold text-white">Map CSV Columns</h2>
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
          <ColumnSelect field="date" label="Date Column *" emptyChoice="-- Not selected --" {...columns} />
          <ColumnSelect field="amount" label="Amount Column *" emptyChoice="-- Not selected --" {...columns} />
          <div>
            <ColumnSelect field="type" label="Type / Debit-Credit Column" emptyChoice={`Default to '${fallbackType}'`} {...columns} />
            {mapping.type === NOT_MAPPED && (
              <div className="mt-2 flex items-center gap-2 text-xs text-zinc-400">
                <span>Default fallback:</span>
                <button
                  type="button"
                  data-testid="csv-fallback-type"
                  onClick={props.onToggleFallbackType}
                  className={
                    fallbackType === "income"
                      ? "rounded-md bg-emerald-500/15 px-2 py-1 font-bold text-emerald-400"
                      : "rounded-md bg-red-500/15 px-2 py-1 font-bold text-red-400"
                  }
                >
                  {fallbackType}
                </button>
              </div>
            )}
          </div>
          <ColumnSelect field="category" label="Category Column" emptyChoice="-- Optional --" {...columns} />
          <ColumnSelect field="note" label="Description / Note Column" emptyChoice="-- Optional --" {...columns} />
          <ColumnSelect field="payment" label="Payment Method Column" emptyChoice="-- Optional (other) --" {...columns} />
        </div>
      </div>
    </div>
  );
}
