import { useState } from "react";
import clsx from "clsx";
import { ArrowDownLeft, ArrowUpRight, Plus, Tag } from "lucide-react";
import { formatCount } from "../../format";
import { errorMessage, useAppStore } from "../../store";
import type { Category, CategoryKind } from "../../store/types";
import { CategoryCard } from "./CategoryCard";
import { CategoryFormDialog, type CategoryFormFields } from "./CategoryFormDialog";
import {
  DEFAULT_CATEGORY_COLOR,
  DEFAULT_CATEGORY_ICON,
  EMPTY_NAME_MESSAGE,
  groupCategories,
  kindLabel,
  ofKind,
  parentChoices,
} from "./categoryModel";

const NEW_FIELDS: CategoryFormFields = { name: "", parentId: null, color: DEFAULT_CATEGORY_COLOR };

const KIND_TABS: ReadonlyArray<{ kind: CategoryKind; icon: typeof ArrowDownLeft; selected: string }> = [
  { kind: "expense", icon: ArrowDownLeft, selected: "border-red-500/50 bg-red-500/15 text-red-400" },
  { kind: "income", icon: ArrowUpRight, selected: "border-emerald-500/50 bg-emerald-500/15 text-emerald-400" },
];

export function CategoriesPage() {
  const categories = useAppStore((s) => s.categories);
  const createCategory = useAppStore((s) => s.createCategory);
  const updateCategory = useAppStore((s) => s.updateCategory);
  const deleteCategory = useAppStore((s) => s.deleteCategory);

  // One kind for the tabs and for the form's type buttons.
  const [kind, setKind] = useState<CategoryKind>("expense");
  const [formOpen, setFormOpen] = useState(false);
  const [editing, setEditing] = useState<Category | null>(null);
  const [fields, setFields] = useState<CategoryFormFields>(NEW_FIELDS);
  const [icon, setIcon] = useState(DEFAULT_CATEGORY_ICON);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const groups = groupCategories(categories, kind);
  const parents = parentChoices(categories, kind, editing?.id ?? null);

  const resetForNew = () => {
    setEditing(null);
    setFields(NEW_FIELDS);
    setIcon(DEFAULT_CATEGORY_ICON);
    setError(null);
  };

  const openCreate = () => {
    resetForNew();
    setFormOpen(true);
  };

  const openEdit = (category: Category) => {
    setEditing(category);
    setFields({ name: category.name, parentId: category.parent_id, color: category.color ?? DEFAULT_CATEGORY_COLOR });
    setIcon(category.icon ?? DEFAULT_CATEGORY_ICON);
    setKind(category.kind);
    setError(null);
    setFormOpen(true);
  };

  // A parent chosen under the other type is no longer offered; keeping it hidden would save a
  // category under a parent of the other kind, and the page would then show it nowhere.
  const switchFormKind = (next: CategoryKind) => {
    setKind(next);
    setFields((current) => {
      const offered = parentChoices(categories, next, editing?.id ?? null).some((parent) => parent.id === current.parentId);
      return current.parentId === null || offered ? current : { ...current, parentId: null };
    });
  };

  const save = async () => {
    if (saving) return;
    setError(null);
    const name = fields.name.trim();
    if (name === "") {
      setError(EMPTY_NAME_MESSAGE);
      return;
    }
    setSaving(true);
    const payload = { name, kind, parent_id: fields.parentId, icon, color: fields.color };
    try {
      if (editing) await updateCategory(editing.id, payload);
      else await createCategory(payload);
      setFormOpen(false);
      resetForNew();
    } catch (err) {
      setError(errorMessage(err));
    } finally {
      setSaving(false);
    }
  };

  const remove = async (category: Category) => {
    if (!window.confirm(`Are you sure you want to delete category "${category.name}"?`)) return;
    try {
      await deleteCategory(category.id);
    } catch (err) {
      window.alert(errorMessage(err));
    }
  };

  return (
    <div className="space-y-6" data-testid="categories-page">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-black text-white">Categories</h1>
          <p className="text-sm text-zinc-400">Organize income and expense buckets with hierarchical subcategories</p>
        </div>
        <button
          type="button"
          data-testid="category-add"
          onClick={openCreate}
          className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
        >
          <Plus size={16} />
          Add Category
        </button>
      </div>

      <div className="flex flex-wrap gap-2" role="tablist" aria-label="Category kind">
        {KIND_TABS.map((tab) => {
          const Icon = tab.icon;
          const selected = kind === tab.kind;
          return (
            <button
              key={tab.kind}
              type="button"
              role="tab"
              aria-selected={selected}
              data-testid={`category-tab-${tab.kind}`}
              onClick={() => setKind(tab.kind)}
              className={clsx(
                "flex items-center gap-2 rounded-lg border px-4 py-2 text-sm font-bold",
                selected ? tab.selected : "border-zinc-800 bg-zinc-900 text-zinc-400 hover:border-zinc-700",
              )}
            >
              <Icon size={16} />
              {`${kindLabel(tab.kind)} (${formatCount(ofKind(categories, tab.kind).length)})`}
            </button>
          );
        })}
      </div>

      {groups.length === 0 ? (
        <div className="flex flex-col items-center rounded-2xl border border-dashed border-zinc-800 bg-zinc-900 px-6 py-16 text-center" data-testid="categories-empty">
          <Tag size={40} className="mb-3 text-zinc-600" />
          <h2 className="text-lg font-bold text-white">{`No ${kind} categories`}</h2>
          <p className="mt-1 text-sm text-zinc-400">{`Add your first ${kind} category to organize transactions.`}</p>
          <button
            type="button"
            data-testid="category-add-first"
            onClick={openCreate}
            className="mt-5 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
          >
            {`Add ${kindLabel(kind)} Category`}
          </button>
        </div>
      ) : (
        <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3" data-testid="categories-grid">
          {groups.map((group) => (
            <CategoryCard key={group.category.id} group={group} onEdit={openEdit} onDelete={(category) => void remove(category)} />
          ))}
        </div>
      )}

      {formOpen && (
        <CategoryFormDialog
          editing={editing !== null}
          kind={kind}
          onKind={switchFormKind}
          fields={fields}
          onChange={(patch) => setFields((current) => ({ ...current, ...patch }))}
          parents={parents}
          error={error}
          saving={saving}
          onSubmit={() => void save()}
          onClose={() => setFormOpen(false)}
        />
      )}
    </div>
  );
}
