import type { FormEvent } from "react";
import clsx from "clsx";
import { RefreshCw, X } from "lucide-react";
import { FullWindowOverlay } from "../../styles/FullWindowOverlay";
import type { Category, CategoryKind, Id } from "../../store/types";
import { CATEGORY_COLORS } from "./categoryModel";

export interface CategoryFormFields {
  name: string;
  parentId: Id | null;
  color: string;
}

interface CategoryFormDialogProps {
  editing: boolean;
  kind: CategoryKind;
  onKind: (kind: CategoryKind) => void;
  fields: CategoryFormFields;
  onChange: (patch: Partial<CategoryFormFields>) => void;
  parents: readonly Category[];
  error: string | null;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

const FIELD = "w-full rounded-lg border border-zinc-700 bg-zinc-950 px-3 py-2 text-sm text-white select-text";
const LABEL = "mb-1 block text-xs font-semibold text-zinc-400";

const KIND_BUTTONS: ReadonlyArray<{ kind: CategoryKind; label: string; selected: string }> = [
  { kind: "expense", label: "Expense", selected: "border-red-500/50 bg-red-500/15 text-red-400" },
  { kind: "income", label: "Income", selected: "border-emerald-500/50 bg-emerald-500/15 text-emerald-400" },
];

export function CategoryFormDialog(props: CategoryFormDialogProps) {
  const { editing, kind, fields, onChange, parents, error, saving } = props;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    props.onSubmit();
  };

  return (
    <FullWindowOverlay
      className="z-40 flex items-center justify-center bg-black/70 p-4 backdrop-blur-sm"
      panelClassName="custom-scrollbar max-h-[92vh] w-full max-w-lg overflow-y-auto rounded-2xl border border-zinc-800 bg-zinc-900 text-zinc-100 shadow-2xl"
      role="dialog"
      aria-modal="true"
      aria-labelledby="category-form-title"
      data-testid="category-form"
    >
      <div className="flex items-center justify-between border-b border-zinc-800 px-6 py-4">
        <h2 id="category-form-title" className="text-lg font-bold text-white">
          {editing ? "Edit Category" : "Create Category"}
        </h2>
        <button type="button" title="Close" aria-label="Close" data-testid="category-form-close" onClick={props.onClose} className="rounded-lg p-2 text-zinc-400 hover:bg-zinc-800 hover:text-white">
          <X size={18} />
        </button>
      </div>

      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        {error && (
          <div role="alert" data-testid="category-form-error" className="rounded-lg border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-400">
            {error}
          </div>
        )}

        <div>
          <label htmlFor="category-form-name" className={LABEL}>
            Category Name *
          </label>
          <input
            id="category-form-name"
            type="text"
            required
            autoFocus
            data-testid="category-form-name"
            placeholder="e.g. Groceries, Freelance, Fuel"
            value={fields.name}
            onChange={(event) => onChange({ name: event.target.value })}
            className={FIELD}
          />
        </div>

        <div>
          <span className={LABEL}>Category Type</span>
          <div className="grid grid-cols-2 gap-2" role="group" aria-label="Category Type">
            {KIND_BUTTONS.map((button) => (
              <button
                key={button.kind}
                type="button"
                aria-pressed={kind === button.kind}
                data-testid={`category-form-kind-${button.kind}`}
                onClick={() => props.onKind(button.kind)}
                className={clsx(
                  "rounded-lg border px-3 py-2 text-sm font-bold",
                  kind === button.kind ? button.selected : "border-zinc-800 bg-zinc-950 text-zinc-400 hover:border-zinc-700",
                )}
              >
                {button.label}
              </button>
            ))}
          </div>
        </div>

        <div>
          <label htmlFor="category-form-parent" className={LABEL}>
            Parent Category (Optional - for Subcategories)
          </label>
          <select
            id="category-form-parent"
            data-testid="category-form-parent"
            value={fields.parentId ?? ""}
            onChange={(event) => onChange({ parentId: event.target.value === "" ? null : Number(event.target.value) })}
            className={FIELD}
          >
            <option value="">None (Top-Level Category)</option>
            {parents.map((parent) => (
              <option key={parent.id} value={parent.id}>
                {parent.name}
              </option>
            ))}
          </select>
        </div>

        <div>
          <span className={LABEL}>Color Tag</span>
          <div className="flex flex-wrap gap-2" role="group" aria-label="Color Tag">
            {CATEGORY_COLORS.map((swatch) => {
              const chosen = fields.color === swatch;
              return (
                <button
                  key={swatch}
                  type="button"
                  title={swatch}
                  aria-label={`Color ${swatch}`}
                  aria-pressed={chosen}
                  data-testid={`category-form-color-${swatch.slice(1)}`}
                  onClick={() => onChange({ color: swatch })}
                  className={clsx("rounded-full transition-transform", chosen ? "h-8 w-8 scale-110 ring-2 ring-white" : "h-7 w-7")}
                  style={{ backgroundColor: swatch }}
                />
              );
            })}
          </div>
        </div>

        <div className="flex justify-end gap-3 border-t border-zinc-800 pt-4">
          <button type="button" data-testid="category-form-cancel" onClick={props.onClose} className="rounded-lg border border-zinc-700 px-4 py-2 text-sm font-bold text-zinc-300 hover:bg-zinc-800">
            Cancel
          </button>
          <button
            type="submit"
            disabled={saving}
            data-testid="category-form-submit"
            className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500 disabled:cursor-not-allowed disabled:opacity-60"
          >
            {saving && <RefreshCw size={16} className="animate-spin" />}
            {editing ? "Update Category" : "Create Category"}
          </button>
        </div>
      </form>
    </FullWindowOverlay>
  );
}
