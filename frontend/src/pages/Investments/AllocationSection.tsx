import clsx from "clsx";
import { PieChart as PieIcon } from "lucide-react";
import { Cell, Pie, PieChart, ResponsiveContainer, Tooltip } from "recharts";
import { formatCurrency } from "../../format";
import type { AllocationEntry, AllocationView } from "./investmentsModel";

interface AllocationSectionProps {
  view: AllocationView;
  onView: (view: AllocationView) => void;
  entries: readonly AllocationEntry[];
  baseCurrency: string;
}

const VIEWS: readonly { id: AllocationView; label: string }[] = [
  { id: "type", label: "By Asset Type" },
  { id: "holding", label: "By Individual Holding" },
];

export function AllocationSection({ view, onView, entries, baseCurrency }: AllocationSectionProps) {
  return (
    <section className="rounded-2xl border border-zinc-800 bg-zinc-900 p-5" data-testid="allocation-section">
      <div className="mb-4 flex flex-wrap items-center justify-between gap-3">
        <h2 className="flex items-center gap-2 text-lg font-bold text-white">
          <PieIcon size={18} className="text-purple-400" />
          Portfolio Allocation
        </h2>
        <div className="flex rounded-lg border border-zinc-800 p-0.5" role="group" aria-label="Allocation view">
          {VIEWS.map((option) => (
            <button
              key={option.id}
              type="button"
              aria-pressed={view === option.id}
              data-testid={`allocation-view-${option.id}`}
              onClick={() => onView(option.id)}
              className={clsx(
                "rounded-md px-3 py-1 text-xs font-bold",
                view === option.id ? "bg-purple-600 text-white" : "text-zinc-400 hover:text-white",
              )}
            >
              {option.label}
            </button>
          ))}
        </div>
      </div>
      <div className="grid grid-cols-1 items-center gap-6 md:grid-cols-2">
        <div className="h-56" role="img" aria-label="Allocation chart">
          <ResponsiveContainer width="100%" height="100%">
            <PieChart>
              <Pie
                data={[...entries]}
                dataKey="value"
                nameKey="name"
                innerRadius={55}
                outerRadius={85}
                paddingAngle={3}
                stroke="#18181b"
                strokeWidth={2}
              >
                {entries.map((entry) => (
                  <Cell key={entry.name} fill={entry.color} />
                ))}
              </Pie>
              <Tooltip
                formatter={(value, name, item) => [
                  `${formatCurrency(value, baseCurrency)} (${(item.payload as AllocationEntry).percentage}%)`,
                  name,
                ]}
                contentStyle={{ background: "#18181b", border: "1px solid #3f3f46", borderRadius: "0.75rem", fontSize: "11px" }}
              />
            </PieChart>
          </ResponsiveContainer>
        </div>
        <ul className="space-y-2">
          {entries.map((entry) => (
            <li key={entry.name} data-testid="allocation-entry" className="flex items-center justify-between gap-3 text-sm">
              <span className="flex min-w-0 items-center gap-2">
                <span className="h-3 w-3 shrink-0 rounded-full" style={{ backgroundColor: entry.color }} />
                <span className="truncate font-semibold text-zinc-200" data-testid="allocation-name" title={entry.name}>{entry.name}</span>
              </span>
              <span className="flex shrink-0 items-center gap-3">
                <span className="font-bold text-white" data-testid="allocation-value">{formatCurrency(entry.value, baseCurrency)}</span>
                <span className="w-14 text-right text-xs text-zinc-400" data-testid="allocation-percent">{entry.percentage}%</span>
              </span>
            </li>
          ))}
        </ul>
      </div>
    </section>
  );
}
