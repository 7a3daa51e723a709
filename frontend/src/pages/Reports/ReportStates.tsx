import type { LucideIcon } from "lucide-react";
import { RefreshCw } from "lucide-react";

export function ReportLoading({ text }: { text: string }) {
  return (
    <div className="flex items-center justify-center gap-2 rounded-2xl border border-zinc-800 bg-zinc-900 py-16 text-sm text-zinc-400" data-testid="report-loading">
      <RefreshCw size={16} className="animate-spin" />
      {text}
    </div>
  );
}

interface ReportEmptyProps {
  icon: LucideIcon;
  title: string;
  children: React.ReactNode;
  testId?: string;
}

export function ReportEmpty({ icon: Icon, title, children, testId = "report-empty" }: ReportEmptyProps) {
  return (
    <div className="flex flex-col items-center rounded-2xl border border-dashed border-zinc-800 bg-zinc-900 px-6 py-16 text-center" data-testid={testId}>
      <Icon size={40} className="mb-3 text-zinc-600" />
      <h2 className="text-lg font-bold text-white">{title}</h2>
      <div className="mt-1 text-sm text-zinc-400">{children}</div>
    </div>
  );
}
