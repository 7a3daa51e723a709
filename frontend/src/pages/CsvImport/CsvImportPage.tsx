import { useEffect, useMemo, useState } from "react";
import { RefreshCw, RotateCcw, Upload } from "lucide-react";
import { getDateFormat, todayIso } from "../../format";
import { errorMessage, useAppStore } from "../../store";
import type { Account, CategoryKind, Id } from "../../store/types";
import { CsvImportResultPanel } from "./CsvImportResultPanel";
import { CsvMappingPanel } from "./CsvMappingPanel";
import { CsvPreviewTable } from "./CsvPreviewTable";
import { CsvUploadArea } from "./CsvUploadArea";
import {
  EMPTY_MAPPING,
  guessMapping,
  invalidRowMessages,
  isOwnExport,
  previewRows,
  rowsToSend,
  toDataRowMessages,
  type ColumnMapping,
  type MappedField,
} from "./csvImportModel";
import { notKeptNotice } from "./csvNotKept";
import { readCsv, type CsvRecord } from "./csvParse";
import { useBaseCurrency } from "../shared/useBaseCurrency";

interface ImportOutcome {
  importedCount: number;
  failures: string[];
}

/** The first active account, else the first account, else none (0). */
function defaultTargetAccount(accounts: readonly Account[]): Id {
  return (accounts.find((account) => account.is_archived === 0) ?? accounts[0])?.id ?? 0;
}

export function CsvImportPage() {
  const accounts = useAppStore((s) => s.accounts);
  const categories = useAppStore((s) => s.categories);
  const baseCurrency = useBaseCurrency();
  const importCsvTransactions = useAppStore((s) => s.importCsvTransactions);
  const setActiveTab = useAppStore((s) => s.setActiveTab);

  const [rawText, setRawText] = useState("");
  const [headers, setHeaders] = useState<string[]>([]);
  const [records, setRecords] = useState<CsvRecord[]>([]);
  const [targetAccountId, setTargetAccountId] = useState<Id>(() => defaultTargetAccount(accounts));
  const [fallbackCategoryId, setFallbackCategoryId] = useState<Id | null>(null);
  const [mapping, setMapping] = useState<ColumnMapping>(EMPTY_MAPPING);
  const [fallbackType, setFallbackType] = useState<CategoryKind>("expense");
  const [importing, setImporting] = useState(false);
  const [outcome, setOutcome] = useState<ImportOutcome | null>(null);
  const [parseError, setParseError] = useState<string | null>(null);

  // The accounts may arrive after the page opened; the first of them becomes the target then.
  useEffect(() => {
    if (targetAccountId === 0) {
      const id = defaultTargetAccount(accounts);
      if (id !== 0) setTargetAccountId(id);
    }
  }, [accounts, targetAccountId]);

  const today = todayIso();
  // Read at each render like every formatter, so a changed setting applies to the next file.
  const dateSetting = getDateFormat();
  const ownExport = useMemo(() => isOwnExport(headers), [headers]);
  const preview = useMemo(
    () => previewRows(records, mapping, fallbackType, today, dateSetting, ownExport),
    [records, mapping, fallbackType, today, dateSetting, ownExport],
  );
  const validCount = preview.filter((row) => row.valid).length;
  const invalidCount = preview.length - validCount;
  const activeAccounts = accounts.filter((account) => account.is_archived === 0);
  const currency = accounts.find((account) => account.id === targetAccountId)?.currency ?? baseCurrency;
  const notKept = useMemo(() => notKeptNotice(headers, records, preview, currency), [headers, records, preview, currency]);

  /** Whether the text could be read; when not, the parse error says why. */
  const readText = (text: string): boolean => {
    const read = readCsv(text);
    if (!read.ok) {
      setParseError(read.error);
      return false;
    }
    setHeaders(read.headers);
    setRecords(read.rows);
    setParseError(null);
    setMapping((current) => ({ ...current, ...guessMapping(read.headers) }));
    return true;
  };

  const changeText = (text: string) => {
    setRawText(text);
    if (text.trim() !== "") {
      readText(text);
    } else {
      setHeaders([]);
      setRecords([]);
    }
  };

  // A file the page cannot read stays out of the paste box: a box holding megabytes of text takes the
  // web view seconds to draw, and the error already says what is wrong with the file.
  const loadFileText = (text: string) => {
    if (readText(text)) setRawText(text);
  };

  // The column choices, target account and fallbacks are kept for the next file.
  const reset = () => {
    setRawText("");
    setHeaders([]);
    setRecords([]);
    setOutcome(null);
    setParseError(null);
  };

  const runImport = async () => {
    if (targetAccountId === 0) {
      window.alert("Please select a target account.");
      return;
    }
    const { rows, numbers } = rowsToSend(preview);
    if (rows.length === 0) {
      window.alert("No valid rows to import.");
      return;
    }
    setImporting(true);
    try {
      const result = await importCsvTransactions({
        target_account_id: targetAccountId,
        default_category_id: fallbackCategoryId,
        rows,
      });
      setOutcome({
        importedCount: result.imported_count,
        failures: [...invalidRowMessages(preview), ...toDataRowMessages(result.failed_rows, numbers)],
      });
    } catch (err) {
      window.alert(errorMessage(err));
    } finally {
      setImporting(false);
    }
  };

  const mapField = (field: MappedField, index: number) => setMapping((current) => ({ ...current, [field]: index }));

  return (
    <div className="space-y-6" data-testid="csv-import-page">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-black text-white">CSV Import</h1>
          <p className="text-sm text-zinc-400">Import statements from bank CSVs with column mapping and row validation</p>
        </div>
        {headers.length > 0 && (
          <button
            type="button"
            data-testid="csv-reset"
            onClick={reset}
            className="flex items-center gap-2 rounded-lg border border-zinc-700 px-4 py-2 text-sm font-bold text-zinc-200 hover:bg-zinc-800"
          >
            <RotateCcw size={16} />
            Reset
          </button>
        )}
      </div>

      {outcome ? (
        <CsvImportResultPanel
          importedCount={outcome.importedCount}
          failures={outcome.failures}
          onImportAnother={reset}
          onViewTransactions={() => setActiveTab("transactions")}
        />
      ) : headers.length === 0 ? (
        <CsvUploadArea
          rawText={rawText}
          parseError={parseError}
          onTextChange={changeText}
          onFileText={loadFileText}
          onFileRefused={setParseError}
        />
      ) : (
        <>
          <CsvMappingPanel
            accounts={activeAccounts}
            categories={categories}
            targetAccountId={targetAccountId}
            onTargetAccount={setTargetAccountId}
            fallbackCategoryId={fallbackCategoryId}
            onFallbackCategory={setFallbackCategoryId}
            headers={headers}
            mapping={mapping}
            onMap={mapField}
            fallbackType={fallbackType}
            onToggleFallbackType={() => setFallbackType((type) => (type === "expense" ? "income" : "expense"))}
          />

          <div className="flex flex-wrap items-center justify-between gap-4 rounded-2xl border border-zinc-800 bg-zinc-900 p-5" data-testid="csv-summary">
            <div>
              <p className="text-lg font-bold text-white" data-testid="csv-valid-count">
                {validCount} Valid Transactions Ready
              </p>
              <p className={invalidCount > 0 ? "text-sm text-amber-400" : "text-sm text-emerald-400"} data-testid="csv-invalid-count">
                {invalidCount > 0 ? `${invalidCount} row(s) contain errors and will be clearly reported` : "All rows parsed cleanly"}
              </p>
              {notKept && (
                <p className="mt-1 text-sm text-zinc-300" data-testid="csv-not-kept">
                  {notKept}
                </p>
              )}
            </div>
            <button
              type="button"
              data-testid="csv-import-button"
              disabled={importing || validCount === 0}
              onClick={() => void runImport()}
              className="flex items-center gap-2 rounded-lg bg-purple-600 px-5 py-2.5 text-sm font-bold text-white hover:bg-purple-500 disabled:cursor-not-allowed disabled:opacity-50"
            >
              {importing ? <RefreshCw size={16} className="animate-spin" /> : <Upload size={16} />}
              {`Import ${validCount} Transactions`}
            </button>
          </div>

          <CsvPreviewTable rows={preview} currency={currency} hasFallbackCategory={fallbackCategoryId !== null} />
        </>
      )}
    </div>
  );
}
