import clsx from "clsx";
import { Clock } from "lucide-react";
import { formatCount } from "../format";
import { useAppStore } from "../store";
import { dashboardCard, type CardData } from "./dashboardCard";
import { useMaskedAmount } from "../pages/shared/useMaskedAmount";

const READS = ["monthSummary"] as const;

/** The month's unconfirmed transactions, shown only while there are any. */
function PendingBanner({ monthSummary: summary }: CardData<typeof READS>) {
  const light = useAppStore((s) => s.theme) === "light";
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  const masked = useMaskedAmount();
  if (!summary || !(summary.pending_count > 0)) return null;

  return (
    <div
      className={clsx(
        "flex items-center gap-3 rounded-xl border px-4 py-3 text-sm",
        light ? "border-amber-300 bg-amber-50 text-amber-800" : "border-amber-500/30 bg-amber-950/30 text-amber-300",
      )}
      data-testid="pending-banner"
    >
      <Clock size={16} className="shrink-0" />
      <p className="flex-1">
        You have <strong>{formatCount(summary.pending_count)} pending transaction(s)</strong> totaling{" "}
        {masked(summary.pending_expense_total)}. These affect your balance but are excluded from confirmed monthly
        reports.
      </p>
      <button type="button" onClick={() => setActiveTab("transactions")} className="shrink-0 font-bold underline">
        Review
      </button>
    </div>
  );
}

// Nothing stands in its place meanwhile: it shows only when there is something to review.
export const pendingBanner = dashboardCard(READS, PendingBanner, { waiting: null });
