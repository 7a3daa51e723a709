import { useState, type KeyboardEvent } from "react";
import { ArrowRight, Check, Circle, CircleCheck, Clock, Pencil, Trash2, X } from "lucide-react";
import { errorMessage } from "../../store";
import type { CreateShoppingItemPayload, ShoppingListItem } from "../../store/types";
import { FIELD } from "../shared/formStyles";
import { itemPayload, purchasedLabel } from "./shoppingListModel";

const ICON_BUTTON = "rounded-lg p-2 text-zinc-400 hover:bg-zinc-800 hover:text-white disabled:opacity-40";

interface EditorProps {
  item: ShoppingListItem;
  onSave: (payload: CreateShoppingItemPayload) => Promise<void>;
  onCancel: () => void;
}

/** One to-buy item being edited; it stays open with what was typed when saving fails. */
function ShoppingItemEditor({ item, onSave, onCancel }: EditorProps) {
  const [name, setName] = useState(item.name);
  const [note, setNote] = useState(item.note ?? "");
  const [saving, setSaving] = useState(false);

  const save = async () => {
    if (saving || name.trim() === "") return;
    setSaving(true);
    try {
      await onSave(itemPayload(name, note));
    } catch (err) {
      window.alert(errorMessage(err));
    } finally {
      setSaving(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      void save();
    } else if (event.key === "Escape") {
      event.preventDefault();
      onCancel();
    }
  };

  return (
    <div className="flex flex-wrap items-center gap-2" data-testid="shopping-editor">
      <input
        autoFocus
        value={name}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={onKeyDown}
        placeholder="Item name..."
        className={`${FIELD} min-w-40 flex-1`}
        data-testid="shopping-edit-name"
      />
      <input
        value={note}
        onChange={(event) => setNote(event.target.value)}
        onKeyDown={onKeyDown}
        placeholder="Note..."
        className={`${FIELD} min-w-40 flex-1`}
        data-testid="shopping-edit-note"
      />
      <button
        type="button"
        title="Save changes"
        aria-label="Save changes"
        disabled={saving || name.trim() === ""}
        onClick={() => void save()}
        className="rounded-lg bg-emerald-600 p-2 text-white hover:bg-emerald-500 disabled:opacity-40"
        data-testid="shopping-edit-save"
      >
        <Check size={16} />
      </button>
      <button type="button" title="Cancel edit" aria-label="Cancel edit" onClick={onCancel} className={ICON_BUTTON} data-testid="shopping-edit-cancel">
        <X size={16} />
      </button>
    </div>
  );
}

interface ToBuyRowProps {
  item: ShoppingListItem;
  editing: boolean;
  onToggle: () => void;
  onConvert: () => void;
  onEdit: () => void;
  onDelete: () => void;
  onSave: (payload: CreateShoppingItemPayload) => Promise<void>;
  onCancelEdit: () => void;
}

export function ToBuyRow({ item, editing, onToggle, onConvert, onEdit, onDelete, onSave, onCancelEdit }: ToBuyRowProps) {
  return (
    <li className="rounded-xl border border-zinc-800 bg-zinc-900 p-3" data-testid="shopping-row" data-item-id={item.id}>
      {editing ? (
        <ShoppingItemEditor item={item} onSave={onSave} onCancel={onCancelEdit} />
      ) : (
        <div className="flex items-center gap-3">
          <button type="button" title="Mark as purchased" aria-label="Mark as purchased" onClick={onToggle} className="text-zinc-500 hover:text-emerald-400" data-testid="shopping-toggle">
            <Circle size={22} />
          </button>
          <div className="min-w-0 flex-1">
            <p className="font-bold break-words text-white" data-testid="shopping-name">{item.name}</p>
            {item.note && <p className="text-sm break-words text-zinc-400" data-testid="shopping-note">{item.note}</p>}
          </div>
          <button
            type="button"
            title="Convert to expense transaction in Tavrine"
            onClick={onConvert}
            className="flex items-center gap-1 rounded-lg border border-purple-500/40 bg-purple-500/10 px-3 py-1.5 text-xs font-bold text-purple-300 hover:bg-purple-500/20"
            data-testid="shopping-convert"
          >
            Convert to Expense
            <ArrowRight size={14} />
          </button>
          <button type="button" title="Edit item" aria-label="Edit item" onClick={onEdit} className={ICON_BUTTON} data-testid="shopping-edit">
            <Pencil size={16} />
          </button>
          <button type="button" title="Delete item" aria-label="Delete item" onClick={onDelete} className={ICON_BUTTON} data-testid="shopping-delete">
            <Trash2 size={16} />
          </button>
        </div>
      )}
    </li>
  );
}

interface PurchasedRowProps {
  item: ShoppingListItem;
  onToggle: () => void;
  onDelete: () => void;
}

export function PurchasedRow({ item, onToggle, onDelete }: PurchasedRowProps) {
  return (
    <li
      className="flex items-center gap-3 rounded-xl border border-zinc-800 bg-zinc-900/60 p-3 opacity-60 transition-opacity hover:opacity-100"
      data-testid="shopping-row"
      data-item-id={item.id}
    >
      <button type="button" title="Mark as unbought" aria-label="Mark as unbought" onClick={onToggle} className="text-emerald-400 hover:text-zinc-400" data-testid="shopping-toggle">
        <CircleCheck size={22} />
      </button>
      <div className="min-w-0 flex-1">
        <p className="font-bold break-words text-zinc-400 line-through" data-testid="shopping-name">{item.name}</p>
        {item.note && <p className="text-sm break-words text-zinc-500 line-through" data-testid="shopping-note">{item.note}</p>}
      </div>
      <span className="flex items-center gap-1 text-xs text-zinc-500" data-testid="shopping-done-date">
        <Clock size={12} />
        {purchasedLabel(item)}
      </span>
      <button type="button" title="Delete item" aria-label="Delete item" onClick={onDelete} className={ICON_BUTTON} data-testid="shopping-delete">
        <Trash2 size={16} />
      </button>
    </li>
  );
}
