import type { ReactNode } from "react";
import { FIGURE } from "./YearTable";

type Props = {
  label: string;
  value: ReactNode;
  /** The value's colour. */
  tone: string;
  testId: string;
  caption: ReactNode;
};

// One of a calculator's headline figures: its name, the figure, and a line under it.
export function CalculatorFigure({ label, value, tone, testId, caption }: Props) {
  return (
    <div className={FIGURE}>
      <p className="text-xs font-semibold text-zinc-400">{label}</p>
      <p className={`mt-2 whitespace-nowrap text-xl font-black ${tone}`} data-testid={testId}>{value}</p>
      <p className="text-xs text-zinc-500">{caption}</p>
    </div>
  );
}
