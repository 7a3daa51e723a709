import clsx from "clsx";
import { ArrowDownLeft, ArrowLeftRight, ArrowUpRight, type LucideIcon } from "lucide-react";
import { useAppStore } from "../store";
import { dashboardCard, type CardData } from "./dashboardCard";
import { cardClass, mutedText } from "./cardStyles";
import { FigureTiles } from "../pages/shared/FigureTiles";
import { useMaskedAmount } from "../pages/shared/useMaskedAmount";

interface MonthTileProps {
  title: string;
  value: string;
  valueClass: string;
  caption: string;
  icon: LucideIcon;
  iconClass: string;
  testId: string;
}

function MonthTile({ title, value, valueClass, caption, icon: Icon, iconClass, testId }: MonthTileProps) {
  const theme = useAppStore((s) => s.theme);
  return (
    <div className={cardClass(theme)} data-testid={testId}>
      <div className={clsx("mb-2 flex items-center justify-between text-xs font-bold uppercase tracking-wider", mutedText(theme))}>
        <span>{title}</span>
        <Icon size={16} className={iconClass} />
      </div>
      <div className={clsx("whitespace-nowrap text-2xl font-black", valueClass)}>{value}</div>
      <div className={clsx("mt-1 text-xs", mutedText(theme))}>{caption}</div>
    </div>
  );
}

const READS = ["monthSummary"] as const;

/** This month's confirmed income, expense and their difference. */
function MonthTiles({ monthSummary: summary }: CardData<typeof READS>) {
  const masked = useMaskedAmount();
  const net = summary?.net_cashflow ?? 0;
  const surplus = net >= 0;

  return (
    <FigureTiles basis={15}>
      <MonthTile
        testId="month-income"
        title="This Month Income"
        value={`+${masked(summary?.total_income ?? 0)}`}
        valueClass="text-emerald-500"
        caption="Confirmed credits only"
        icon={ArrowUpRight}
        iconClass="text-emerald-500"
      />
      <MonthTile
        testId="month-expense"
        title="This Month Expense"
        value={`-${masked(summary?.total_expense ?? 0)}`}
        valueClass="text-red-500"
        caption="Confirmed debits only"
        icon={ArrowDownLeft}
        iconClass="text-red-500"
      />
      <MonthTile
        testId="month-net"
        title="Net Cash Flow"
        value={`${surplus ? "+" : ""}${masked(net)}`}
        valueClass={surplus ? "text-emerald-500" : "text-red-500"}
        caption={surplus ? "Surplus this month" : "Deficit this month"}
        icon={ArrowLeftRight}
        iconClass="text-blue-500"
      />
    </FigureTiles>
  );
}

export const monthTiles = dashboardCard(READS, MonthTiles);
