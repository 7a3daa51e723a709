import clsx from "clsx";
import { FolderTree } from "lucide-react";
import { useAppStore } from "../../store";
import { rowClass, secondaryButtonClass, titleText } from "../settingsStyles";

// The categories' row of the preferences block; the categories page owns what it opens.
export function CategoryManagementRow() {
  const theme = useAppStore((s) => s.theme);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  return (
    <div className={clsx(rowClass(theme), "flex items-center justify-between gap-4")} data-testid="settings-category-management">
      <div className={clsx("text-sm font-bold", titleText(theme))}>Category Management</div>
      <button type="button" onClick={() => setActiveTab("categories")} className={secondaryButtonClass(theme)}>
        <FolderTree size={16} />
        Manage Categories
      </button>
    </div>
  );
}
