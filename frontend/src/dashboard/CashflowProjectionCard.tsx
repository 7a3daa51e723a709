import { useState } from "react";
import clsx from "clsx";
import { ChevronDown, ChevronUp, CircleCheck, Clock, TriangleAlert } from "lucide-react";
import { formatDate } from "../format";
import { useAppStore } from "../store";
import { dashboardCard, type CardData } from "./dashboardCard";
import { analysisCardClass, headingText, mutedText } from "./cardStyles";
import { projectCashFlow, type CashFlowVerdict } from "./cashFlowProjection";
import { useBaseCurrency } from "../pages/shared/useBaseCurrency";
import { FigureTiles } from "../pages/shared/FigureTiles";
import { useMaskedAmount } from "../pages/shared/useMaskedAmount";

const VERDICT_LOOK: Record<CashFlowVerdict, { dark: string; light: string; icon: typeof Clock | null }> = {
  "Deficit Warning": {
    icon: TriangleAlert,
    dark: "border-rose-500/30 bg-rose-950/40 text-rose-400",
    light: "border-rose-300 bg-rose-50 text-rose-700",
  },
  "Surplus Runway": {
    icon: CircleCheck,
    dark: "border-emerald-500/30 bg-emerald-950/40 text-emerald-400",
    light: "border-emerald-300 bg-emerald-50 text-emerald-700",
  },
  "Mild Outflow": {
    icon: null,
    dark: "border-amber-500/30 bg-amber-950/40 text-amber-400",
    light: "border-amber-300 bg-amber-50 text-amber-700",
  },
};

interface FigureTileProps {
  title: string;
  value: string;
  caption: string;
  tone: "neutral" | "emerald" | "rose" | "purple";
  testId: string;
}

const TONE: Record<FigureTileProps["tone"], { dark: string; light: string }> = {
  neutral: { dark: "border-zinc-800 bg-zinc-900/70 text-white", light: "border-slate-200 bg-slate-50 text-slate-900" },
  emerald: { dark: "border-emerald-500/20 bg-emerald-950/30 text-emerald-400", light: "border-emerald-200 bg-emerald-50 text-emerald-700" },
  rose: { dark: "border-rose-500/20 bg-rose-950/30 text-rose-400", light: "border-rose-200 bg-rose-50 text-rose-700" },
  purple: { dark: "border-purple-500/20 bg-purple-950/30 text-purple-300", light: "border-purple-200 bg-purple-50 text-purple-700" },
};

function FigureTile({ title, value, caption, tone, testId }: FigureTileProps) {
  const theme = useAppStore((s) => s.theme);
  return (
    <div className={clsx("rounded-xl border p-3", theme === "light" ? TONE[tone].light : TONE[tone].dark)} data-testid={testId}>
      <div className={clsx("mb-1 text-[10px] font-bold uppercase tracking-wider", mutedText(theme))}>{title}</div>
      <div className="whitespace-nowrap text-base font-black">{value}</div>
      <div className={clsx("text-[11px]", mutedText(theme))}>{caption}</div>
    </div>
  );
}

const READS = ["accounts", "recurringRules", "bills", "exchangeRates"] as const;

/** Where the bank and cash funds stand 30 days ahead, from the recurring rules and unpaid bills. */
function CashflowProjectionCard({ accounts, recurringRules, bills, exchangeRates }: CardData<typeof READS>) {
  const theme = useAppStore((s) => s.theme);
  const baseCurrency = useBaseCurrency();
  const masked = useMaskedAmount();
  const [expanded, setExpanded] = useState(false);

  // Against the clock at each render, so the window moves on with time.
  const projection = projectCashFlow({ accounts, recurringRules, bills, baseCurrency, exchangeRates });
  const { events, verdict } = projection;
  const look = VERDICT_LOOK[verdict];
  const VerdictIcon = look.icon;
  const light = theme === "light";

  return (
    <section className={analysisCardClass(theme)} data-testid="cashflow-card">
      <div className="mb-4 flex items-start justify-between gap-3">
        <div className="flex items-center gap-3">
          <div className={clsx("flex h-10 w-10 shrink-0 items-center justify-center rounded-xl", light ? "bg-purple-50 text-purple-600" : "bg-purple-500/15 text-purple-400")}>
            <Clock size={20} />
          </div>
          <div>
            <h3 className={clsx("text-base font-bold", headingText(theme))}>30-Day Cashflow Projection</h3>
            <p className={clsx("text-xs", mutedText(theme))}>Estimated liquid funds based on recurring rules &amp; scheduled bills</p>
          </div>
        </div>
        <span
          className={clsx("flex shrink-0 items-center gap-1 rounded-full border px-2.5 py-1 text-xs font-bold", light ? look.light : look.dark)}
          data-testid="cashflow-verdict"
        >
          {VerdictIcon && <VerdictIcon size={13} />}
          {verdict}
        </span>
      </div>

      <FigureTiles basis={10} gap="gap-3">
        <FigureTile testId="cashflow-current-liquid" title="Current Liquid" value={masked(projection.currentLiquid)} caption="Bank & Cash" tone="neutral" />
        <FigureTile testId="cashflow-inflows" title="Est. Inflows" value={`+${masked(projection.inflows)}`} caption="Next 30 days" tone="emerald" />
        <FigureTile testId="cashflow-outflows" title="Est. Outflows" value={`-${masked(projection.outflows)}`} caption="Bills & recurring" tone="rose" />
        <FigureTile
          testId="cashflow-forecast"
          title="Day 30 Forecast"
          value={masked(projection.forecast)}
          caption={projection.net >= 0 ? "Net Surplus" : "Net Deficit"}
          tone={projection.isDeficit ? "rose" : "purple"}
        />
      </FigureTiles>

      <div className={clsx("mt-4 border-t pt-3", light ? "border-slate-200" : "border-zinc-800")}>
        <button
          type="button"
          onClick={() => setExpanded((open) => !open)}
          className={clsx("flex w-full items-center justify-between text-xs font-bold", mutedText(theme))}
          aria-expanded={expanded}
          data-testid="cashflow-toggle"
        >
          <span>
            {events.length} scheduled cash event{events.length === 1 ? "" : "s"} in the next 30 days
          </span>
          {expanded ? <ChevronUp size={14} /> : <ChevronDown size={14} />}
        </button>
        {expanded && (
          <div className="custom-scrollbar mt-2 max-h-48 overflow-y-auto" data-testid="cashflow-events">
            {events.length === 0 ? (
              <p className={clsx("py-3 text-center text-xs", mutedText(theme))}>
                No recurring rules or upcoming bills found for the next 30 days.
              </p>
            ) : (
              <ul className="space-y-1.5">
                {events.map((event) => {
                  const inflow = event.type === "inflow";
                  return (
                    <li key={event.id} className="flex items-center gap-2 text-xs">
                      <span className={clsx("h-2 w-2 shrink-0 rounded-full", inflow ? "bg-emerald-500" : "bg-rose-500")} />
                      <span className={clsx("truncate font-bold", headingText(theme))} title={event.name}>{event.name}</span>
                      <span className={clsx("shrink-0 rounded px-1.5 py-px text-[10px]", light ? "bg-slate-100 text-slate-600" : "bg-zinc-800 text-zinc-400")}>
                        {event.source}
                      </span>
                      <span className={clsx("shrink-0 whitespace-nowrap", mutedText(theme))}>{formatDate(event.date)}</span>
                      <span className={clsx("ml-auto shrink-0 whitespace-nowrap font-bold", inflow ? "text-emerald-500" : "text-rose-500")}>
                        {inflow ? "+" : "-"}
                        {masked(event.amount)}
                      </span>
                    </li>
                  );
                })}
              </ul>
            )}
          </div>
        )}
      </div>
    </section>
  );
}

export const cashflowProjectionCard = dashboardCard(READS, CashflowProjectionCard);
