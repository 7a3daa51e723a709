import clsx from "clsx";
import { Banknote, Building2, CreditCard, TrendingUp, type LucideIcon } from "lucide-react";
import { useAppStore } from "../store";
import { dashboardCard, type CardData } from "./dashboardCard";
import type { PageId } from "../store/types";
import { cardClass, mutedText } from "./cardStyles";
import { FigureTiles } from "../pages/shared/FigureTiles";
import { useMaskedAmount } from "../pages/shared/useMaskedAmount";

interface BalanceTileProps {
  title: string;
  amount: string;
  amountClass?: string;
  caption: string;
  opens: PageId;
  icon: LucideIcon;
  iconClass: string;
  testId: string;
}

function BalanceTile({ title, amount, amountClass, caption, opens, icon: Icon, iconClass, testId }: BalanceTileProps) {
  const theme = useAppStore((s) => s.theme);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  return (
    <button
      type="button"
      onClick={() => setActiveTab(opens)}
      className={clsx(cardClass(theme), "text-left transition-transform hover:-translate-y-0.5")}
      data-testid={testId}
    >
      <div className={clsx("mb-2 flex items-center justify-between text-xs font-bold uppercase tracking-wider", mutedText(theme))}>
        <span>{title}</span>
        <Icon size={16} className={iconClass} />
      </div>
      <div className={clsx("whitespace-nowrap text-xl font-black", amountClass)}>{amount}</div>
      <div className={clsx("mt-1 text-xs", mutedText(theme))}>{caption}</div>
    </button>
  );
}

const READS = ["netWorthSummary", "accounts"] as const;

/** Balances by kind of account, each opening its page. */
function BalanceTiles({ netWorthSummary: summary, accounts }: CardData<typeof READS>) {
  const masked = useMaskedAmount();
  const activeOfType = (type: string) => accounts.filter((a) => a.is_archived === 0 && a.type === type).length;

  return (
    <FigureTiles basis={13}>
      <BalanceTile
        testId="tile-bank"
        title="Bank Accounts"
        amount={masked(summary?.total_bank ?? 0)}
        caption={`${activeOfType("bank")} account(s)`}
        opens="accounts"
        icon={Building2}
        iconClass="text-blue-500"
      />
      <BalanceTile
        testId="tile-cash"
        title="Cash Wallet"
        amount={masked(summary?.total_cash ?? 0)}
        caption={`${activeOfType("cash")} wallet(s)`}
        opens="accounts"
        icon={Banknote}
        iconClass="text-emerald-500"
      />
      <BalanceTile
        testId="tile-investments"
        title="Investments"
        amount={masked(summary?.total_investments ?? 0)}
        caption="Holdings portfolio value"
        opens="investments"
        icon={TrendingUp}
        iconClass="text-purple-500"
      />
      <BalanceTile
        testId="tile-debts"
        title="Debts & Liabilities"
        amount={masked(summary?.total_debts ?? 0)}
        amountClass="text-rose-500"
        caption="Total active debt"
        opens="debts"
        icon={CreditCard}
        iconClass="text-rose-500"
      />
    </FigureTiles>
  );
}

export const balanceTiles = dashboardCard(READS, BalanceTiles);
