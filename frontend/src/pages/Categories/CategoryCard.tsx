import { Pen, Trash2 } from "lucide-react";
import { formatCount } from "../../format";
import type { Category } from "../../store/types";
import { badgeLook, type CategoryGroup } from "./categoryModel";

interface CategoryCardProps {
  group: CategoryGroup;
  onEdit: (category: Category) => void;
  onDelete: (category: Category) => void;
}

const ICON_BUTTON = "rounded-md p-1.5 text-zinc-400 hover:bg-zinc-800";

/** A top-level category with its subcategories as chips. */
export function CategoryCard({ group, onEdit, onDelete }: CategoryCardProps) {
  const { category, subcategories } = group;
  const badge = badgeLook(category);
  return (
    <div className="rounded-2xl border border-zinc-800 bg-zinc-900 p-5" data-testid="category-card" data-category-id={category.id}>
      <div className="flex items-start justify-between gap-3">
        <div className="flex min-w-0 items-center gap-3">
          <div className="flex h-11 w-11 shrink-0 items-center justify-center rounded-xl border text-sm font-black" style={badge.style} data-testid="category-badge">
            {badge.letters}
          </div>
          <div className="min-w-0">
            <h3 className="truncate font-bold text-white" data-testid="category-name" title={category.name}>
              {category.name}
            </h3>
            <p className="text-xs font-semibold text-zinc-500 capitalize">{`${category.kind} category`}</p>
          </div>
        </div>
        <div className="flex shrink-0 gap-0.5">
          <button type="button" title="Edit" aria-label={`Edit ${category.name}`} data-testid="category-edit" onClick={() => onEdit(category)} className={`${ICON_BUTTON} hover:text-blue-400`}>
            <Pen size={15} />
          </button>
          <button type="button" title="Delete" aria-label={`Delete ${category.name}`} data-testid="category-delete" onClick={() => onDelete(category)} className={`${ICON_BUTTON} hover:text-red-400`}>
            <Trash2 size={15} />
          </button>
        </div>
      </div>

      {subcategories.length > 0 && (
        <div className="mt-4 border-t border-zinc-800 pt-3">
          <p className="mb-2 text-xs font-semibold text-zinc-500">Subcategories ({formatCount(subcategories.length)})</p>
          <div className="flex flex-wrap gap-2">
            {subcategories.map((sub) => (
              <div
                key={sub.id}
                className="group flex items-center gap-1 rounded-lg border border-zinc-800 bg-zinc-950 py-1 pr-1 pl-2.5 text-xs font-semibold text-zinc-300"
                data-testid="subcategory-chip"
                data-category-id={sub.id}
              >
                <span>{sub.name}</span>
                <span className="flex opacity-0 transition-opacity group-hover:opacity-100 focus-within:opacity-100">
                  <button type="button" title="Edit" aria-label={`Edit ${sub.name}`} data-testid="subcategory-edit" onClick={() => onEdit(sub)} className="rounded p-1 text-zinc-400 hover:text-blue-400">
                    <Pen size={12} />
                  </button>
                  <button type="button" title="Delete" aria-label={`Delete ${sub.name}`} data-testid="subcategory-delete" onClick={() => onDelete(sub)} className="rounded p-1 text-zinc-400 hover:text-red-400">
                    <Trash2 size={12} />
                  </button>
                </span>
              </div>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
