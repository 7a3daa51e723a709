import clsx from "clsx";
import { Tag } from "lucide-react";
import { useAppStore } from "../../store";
import { captionText, rowClass, secondaryButtonClass, titleText } from "../settingsStyles";

// The categories' row of the preferences block; the categories page owns what it opens.
export function CategoryManagementRow() {
  const theme = useAppStore((s) => s.theme);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  return (
    <div className={clsx(rowClass(theme), "flex flex-wrap items-center justify-between gap-3")} data-testid="settings-category-management">
      <div className="min-w-48 flex-1">
        <div className={clsx("text-sm font-bold", titleText(theme))}>Category Management</div>
        <div className={clsx("text-xs", captionText(theme))}>Organize income and expense categories, subcategories, and colors</div>
      </div>
      <button type="button" onClick={() => setActiveTab("categories")} className={secondaryButtonClass(theme)}>
        <Tag size={16} />
        Manage Categories
      </button>
    </div>
  );
}
