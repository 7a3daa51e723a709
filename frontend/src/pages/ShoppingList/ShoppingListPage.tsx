import { useEffect, useRef, useState, type FormEvent } from "react";
import clsx from "clsx";
import { CheckCheck, Plus, Search, ShoppingCart, Sparkles, Tag, Trash2, X } from "lucide-react";
import { formatCount } from "../../format";
import { errorMessage, useAppStore } from "../../store";
import type { CreateShoppingItemPayload, ShoppingListItem } from "../../store/types";
import { FIELD } from "../shared/formStyles";
import { TransactionFormModal } from "../shared/TransactionFormModal";
import { PurchasedRow, ToBuyRow } from "./ShoppingListRows";
import {
  QUICK_SUGGESTIONS,
  conversionNote,
  itemPayload,
  matchesSearch,
  showsPurchased,
  showsToBuy,
  splitItems,
  suggestionName,
  type ShoppingTab,
} from "./shoppingListModel";

const TABS: ReadonlyArray<{ tab: ShoppingTab; label: string }> = [
  { tab: "all", label: "All" },
  { tab: "unbought", label: "To Buy" },
  { tab: "bought", label: "Purchased" },
];

/** Every failure but the load's is shown to the user as it came from the back end. */
async function alertOnFailure(work: () => Promise<unknown>): Promise<boolean> {
  try {
    await work();
    return true;
  } catch (err) {
    window.alert(errorMessage(err));
    return false;
  }
}

export function ShoppingListPage() {
  const items = useAppStore((s) => s.shoppingItems);
  const createShoppingItem = useAppStore((s) => s.createShoppingItem);
  const updateShoppingItem = useAppStore((s) => s.updateShoppingItem);
  const toggleShoppingItem = useAppStore((s) => s.toggleShoppingItem);
  const deleteShoppingItem = useAppStore((s) => s.deleteShoppingItem);
  const clearCompletedShoppingItems = useAppStore((s) => s.clearCompletedShoppingItems);

  const [name, setName] = useState("");
  const [note, setNote] = useState("");
  const [adding, setAdding] = useState(false);
  const [search, setSearch] = useState("");
  const [tab, setTab] = useState<ShoppingTab>("all");
  const [editingId, setEditingId] = useState<number | null>(null);
  const [converting, setConverting] = useState<ShoppingListItem | null>(null);
  const nameInput = useRef<HTMLInputElement>(null);

  // Once per mount, also under strict mode's repeated effects.
  const loaded = useRef(false);
  useEffect(() => {
    if (loaded.current) return;
    loaded.current = true;
    void useAppStore.getState().loadShoppingItems();
  }, []);

  const all = splitItems(items);
  const shown = splitItems(items.filter((item) => matchesSearch(item, search)));
  const searching = search.trim() !== "";

  const add = async (event: FormEvent) => {
    event.preventDefault();
    if (adding || name.trim() === "") return;
    setAdding(true);
    const added = await alertOnFailure(() => createShoppingItem(itemPayload(name, note)));
    setAdding(false);
    if (added) {
      setName("");
      setNote("");
      nameInput.current?.focus();
    }
  };

  const pickSuggestion = (chip: string) => {
    setName(suggestionName(chip));
    nameInput.current?.focus();
  };

  const saveEdit = async (item: ShoppingListItem, payload: CreateShoppingItemPayload) => {
    await updateShoppingItem(item.id, payload);
    setEditingId(null);
  };

  const clearCompleted = async () => {
    if (!window.confirm(`Remove all ${formatCount(all.purchased.length)} purchased items from the list?`)) return;
    await alertOnFailure(() => clearCompletedShoppingItems());
  };

  // The item is ticked off only once its expense is saved, and only if it was still to buy.
  const convertedItemSaved = async (item: ShoppingListItem) => {
    if (item.is_checked === 0) await alertOnFailure(() => toggleShoppingItem(item.id));
  };

  return (
    <div className="space-y-6" data-testid="shopping-page">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="flex items-start gap-3">
          <div className="flex h-12 w-12 shrink-0 items-center justify-center rounded-lg bg-purple-500/15 text-purple-400">
            <ShoppingCart size={24} />
          </div>
          <div>
            <div className="flex flex-wrap items-center gap-2">
              <h1 className="text-2xl font-black text-white">Shopping List</h1>
              <span className="rounded-full bg-purple-500/15 px-2.5 py-0.5 text-xs font-bold text-purple-300" data-testid="shopping-count">
                {`${formatCount(all.toBuy.length)} to buy`}
              </span>
            </div>
            <p className="text-sm text-zinc-400">Plan purchases and groceries, then easily convert them into expense transactions.</p>
          </div>
        </div>
        {all.purchased.length > 0 && (
          <button
            type="button"
            title="Remove purchased items"
            onClick={() => void clearCompleted()}
            className="flex items-center gap-2 rounded-lg border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm font-bold text-red-400 hover:bg-red-500/20"
            data-testid="shopping-clear"
          >
            <Trash2 size={16} />
            {`Clear Completed (${formatCount(all.purchased.length)})`}
          </button>
        )}
      </div>

      <form onSubmit={(event) => void add(event)} className="space-y-3 rounded-2xl border border-zinc-800 bg-zinc-900 p-4" data-testid="shopping-add-form">
        <div className="flex flex-wrap gap-2">
          <input
            ref={nameInput}
            required
            value={name}
            onChange={(event) => setName(event.target.value)}
            placeholder="Add item (e.g. Milk 2L, Mechanical Keyboard, Whey Protein)..."
            className={clsx(FIELD, "min-w-48 flex-[2]")}
            data-testid="shopping-add-name"
          />
          <input
            value={note}
            onChange={(event) => setNote(event.target.value)}
            placeholder="Notes, quantity, or estimated price..."
            className={clsx(FIELD, "min-w-40 flex-1")}
            data-testid="shopping-add-note"
          />
          <button
            type="submit"
            disabled={adding || name.trim() === ""}
            className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500 disabled:cursor-not-allowed disabled:opacity-50"
            data-testid="shopping-add"
          >
            <Plus size={16} />
            Add Item
          </button>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <span className="flex items-center gap-1 text-xs font-semibold text-zinc-400">
            <Tag size={12} />
            Quick Suggestions:
          </span>
          {QUICK_SUGGESTIONS.map((chip) => (
            <button
              key={chip}
              type="button"
              onClick={() => pickSuggestion(chip)}
              className="rounded-full border border-zinc-700 bg-zinc-950 px-3 py-1 text-xs text-zinc-300 hover:border-purple-500/50 hover:text-white"
              data-testid="shopping-chip"
            >
              {chip}
            </button>
          ))}
        </div>
      </form>

      {items.length > 0 && (
        <div className="flex flex-wrap items-center justify-between gap-3">
          <div className="flex flex-wrap gap-2" role="tablist" aria-label="Shopping items">
            {TABS.map(({ tab: id, label }) => {
              const count = id === "all" ? items.length : id === "unbought" ? all.toBuy.length : all.purchased.length;
              return (
                <button
                  key={id}
                  type="button"
                  role="tab"
                  aria-selected={tab === id}
                  onClick={() => setTab(id)}
                  className={clsx(
                    "rounded-lg border px-3 py-1.5 text-sm font-bold",
                    tab === id ? "border-purple-500 bg-purple-600 text-white" : "border-zinc-800 bg-zinc-900 text-zinc-400 hover:border-zinc-700",
                  )}
                  data-testid={`shopping-tab-${id}`}
                >
                  {`${label} (${formatCount(count)})`}
                </button>
              );
            })}
          </div>
          <div className="relative min-w-56">
            <Search size={16} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-zinc-500" />
            <input
              value={search}
              onChange={(event) => setSearch(event.target.value)}
              placeholder="Search shopping items..."
              className={clsx(FIELD, "pr-9 pl-9")}
              data-testid="shopping-search"
            />
            {search !== "" && (
              <button
                type="button"
                aria-label="Clear search"
                onClick={() => setSearch("")}
                className="absolute top-1/2 right-2 -translate-y-1/2 rounded p-1 text-zinc-500 hover:text-white"
                data-testid="shopping-search-clear"
              >
                <X size={14} />
              </button>
            )}
          </div>
        </div>
      )}

      {showsToBuy(tab) && (
        <section className="space-y-3" data-testid="shopping-group-unbought">
          <h2 className="text-sm font-bold tracking-wide text-zinc-300 uppercase">{`To Buy (${formatCount(shown.toBuy.length)})`}</h2>
          {shown.toBuy.length > 0 ? (
            <ul className="space-y-2">
              {shown.toBuy.map((item) => (
                <ToBuyRow
                  key={item.id}
                  item={item}
                  editing={editingId === item.id}
                  onToggle={() => void alertOnFailure(() => toggleShoppingItem(item.id))}
                  onConvert={() => setConverting(item)}
                  onEdit={() => setEditingId(item.id)}
                  onDelete={() => void alertOnFailure(() => deleteShoppingItem(item.id))}
                  onSave={(payload) => saveEdit(item, payload)}
                  onCancelEdit={() => setEditingId(null)}
                />
              ))}
            </ul>
          ) : searching ? (
            <div className="flex flex-col items-center gap-2 rounded-2xl border border-dashed border-zinc-800 py-10 text-center text-zinc-400" data-testid="shopping-empty-search">
              <Search size={28} className="text-zinc-600" />
              <p>{`No unbought items match "${search}"`}</p>
            </div>
          ) : items.length === 0 ? (
            <div className="flex flex-col items-center gap-2 rounded-2xl border border-dashed border-zinc-800 py-12 text-center" data-testid="shopping-empty">
              <Sparkles size={32} className="text-purple-400" />
              <p className="text-lg font-bold text-white">Your shopping list is empty</p>
              <p className="text-sm text-zinc-400">
                Add groceries, gadgets, or planned items above, or click any quick suggestion chip to get started!
              </p>
            </div>
          ) : (
            <div className="flex flex-col items-center gap-2 rounded-2xl border border-dashed border-zinc-800 py-10 text-center" data-testid="shopping-all-bought">
              <CheckCheck size={32} className="text-emerald-400" />
              <p className="text-lg font-bold text-white">All items bought! 🎉</p>
              <p className="text-sm text-zinc-400">All planned items are checked off.</p>
            </div>
          )}
        </section>
      )}

      {showsPurchased(tab) && shown.purchased.length > 0 && (
        <section className="space-y-3 border-t border-zinc-800 pt-6" data-testid="shopping-group-bought">
          <h2 className="text-sm font-bold tracking-wide text-zinc-300 uppercase">{`Purchased (${formatCount(shown.purchased.length)})`}</h2>
          <ul className="space-y-2">
            {shown.purchased.map((item) => (
              <PurchasedRow
                key={item.id}
                item={item}
                onToggle={() => void alertOnFailure(() => toggleShoppingItem(item.id))}
                onDelete={() => void alertOnFailure(() => deleteShoppingItem(item.id))}
              />
            ))}
          </ul>
        </section>
      )}

      {converting && (
        <TransactionFormModal
          isOpen
          prefillType="expense"
          prefillNote={conversionNote(converting)}
          onClose={() => setConverting(null)}
          onSaved={() => convertedItemSaved(converting)}
        />
      )}
    </div>
  );
}
