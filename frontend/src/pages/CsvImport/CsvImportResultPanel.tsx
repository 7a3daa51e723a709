import { CheckCircle2, List, RotateCcw } from "lucide-react";
import { shownText } from "./shownText";

interface CsvImportResultPanelProps {
  importedCount: number;
  failures: readonly string[];
  onImportAnother: () => void;
  onViewTransactions: () => void;
}

/** What an import did: how many rows were recorded and every row that was left out, with why. */
export function CsvImportResultPanel({ importedCount, failures, onImportAnother, onViewTransactions }: CsvImportResultPanelProps) {
  return (
    <div className="space-y-5 rounded-2xl border border-zinc-800 bg-zinc-900 p-6" data-testid="csv-result">
      <div className="flex items-start gap-3">
        <CheckCircle2 size={28} className="shrink-0 text-emerald-400" />
        <div>
          <h2 className="text-lg font-bold text-white">Import Finished Successfully</h2>
          <p className="text-sm text-zinc-400" data-testid="csv-result-summary">
            {importedCount} transactions were recorded in the ledger and account balance updated.
          </p>
        </div>
      </div>

      {failures.length > 0 && (
        <div className="rounded-xl border border-amber-500/30 bg-amber-500/5 p-4" data-testid="csv-result-failures">
          <h3 className="text-sm font-bold text-amber-400">Skipped / Unparsed Rows ({failures.length})</h3>
          <p className="mt-1 text-xs text-zinc-400">
            The following rows could not be parsed and were safely excluded rather than silently dropped:
          </p>
          <ul className="custom-scrollbar mt-3 max-h-64 space-y-1 overflow-y-auto font-mono text-xs text-zinc-300 select-text">
            {failures.map((failure, index) => (
              <li key={index} data-testid="csv-result-failure">
                {`• ${shownText(failure)}`}
              </li>
            ))}
          </ul>
        </div>
      )}

      <div className="flex flex-wrap gap-3">
        <button
          type="button"
          data-testid="csv-import-another"
          onClick={onImportAnother}
          className="flex items-center gap-2 rounded-lg border border-zinc-700 px-4 py-2 text-sm font-bold text-zinc-200 hover:bg-zinc-800"
        >
          <RotateCcw size={16} />
          Import Another File
        </button>
        <button
          type="button"
          data-testid="csv-view-transactions"
          onClick={onViewTransactions}
          className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
        >
          <List size={16} />
          View Transactions List
        </button>
      </div>
    </div>
  );
}
