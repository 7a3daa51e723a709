import type { FormEvent } from "react";
import clsx from "clsx";
import { ColorSwatchPicker } from "../shared/ColorSwatchPicker";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { LABEL } from "../shared/formStyles";
import { LabelledInput, LabelledSelect } from "../shared/LabelledField";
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
    <DialogFrame titleId="category-form-title" testId="category-form" onEscape={props.onClose}>
      <DialogHeader onClose={props.onClose} closeTestId="category-form-close">
        <h2 id="category-form-title" className="text-lg font-bold text-white">
          {editing ? "Edit Category" : "Create Category"}
        </h2>
      </DialogHeader>

      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        <DialogError message={error} testId="category-form-error" />

        <LabelledInput
          id="category-form-name"
          label="Category Name *"
          type="text"
          required
          data-autofocus
          placeholder="e.g. Groceries, Freelance, Fuel"
          value={fields.name}
          onChange={(event) => onChange({ name: event.target.value })}
        />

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

        <LabelledSelect
          id="category-form-parent"
          label="Parent Category (Optional - for Subcategories)"
          value={fields.parentId ?? ""}
          onChange={(event) => onChange({ parentId: event.target.value === "" ? null : Number(event.target.value) })}
        >
          <option value="">None (Top-Level Category)</option>
          {parents.map((parent) => (
            <option key={parent.id} value={parent.id}>
              {parent.name}
            </option>
          ))}
        </LabelledSelect>

        <ColorSwatchPicker
          label="Color Tag"
          swatches={CATEGORY_COLORS}
          value={fields.color}
          onPick={(color) => onChange({ color })}
          testIdPrefix="category-form"
          look="ring"
        />

        <DialogFooter look="outlined" onCancel={props.onClose} cancelTestId="category-form-cancel">
          <DialogSaveButton look="outlined" saving={saving} testId="category-form-submit">
            {editing ? "Update Category" : "Create Category"}
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
