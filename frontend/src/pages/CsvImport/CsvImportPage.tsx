import { useCallback, useEffect, useRef, useState } from "react";
import { RefreshCw, RotateCcw, Upload } from "lucide-react";
import { formatCount, getDateFormat, todayIso } from "../../format";
import { errorMessage, invoke, useAppStore } from "../../store";
import type { Account, CategoryKind, Id } from "../../store/types";
import { CsvImportResultPanel } from "./CsvImportResultPanel";
import { CsvMappingPanel } from "./CsvMappingPanel";
import { CsvPreviewTable } from "./CsvPreviewTable";
import { CsvUploadArea } from "./CsvUploadArea";
import { EMPTY_MAPPING, guessMapping, type ColumnMapping, type MappedField } from "./csvImportModel";
import { createCsvSession, type CsvSession } from "./csvSession";
import type { CsvSource, PreviewSummary, Progress } from "./csvSessionCore";
import { useBaseCurrency } from "../shared/useBaseCurrency";

interface ImportOutcome {
  importedCount: number;
  failures: string[];
}

/** The first active account, else the first account, else none (0). */
function defaultTargetAccount(accounts: readonly Account[]): Id {
  return (accounts.find((account) => account.is_archived === 0) ?? accounts[0])?.id ?? 0;
}

const NOTHING_IMPORTED = "nothing was imported";

/** The alert of a failed import sent in parts: it says that none of the parts stayed. */
export function partedFailure(message: string): string {
  return message.toLowerCase().includes(NOTHING_IMPORTED) ? message : `Nothing was imported: ${message}`;
}

const PROGRESS_TEXT: Record<Progress["phase"], string> = { reading: "Reading the file", checking: "Checking the rows" };

function ProgressLine({ progress, testId }: { progress: Progress; testId: string }) {
  const percent = progress.total > 0 ? Math.min(100, Math.floor((progress.done / progress.total) * 100)) : 0;
  return (
    <div className="space-y-2" data-testid={testId}>
      <p className="text-sm text-zinc-300">
        {PROGRESS_TEXT[progress.phase]}… {percent}%
      </p>
      <div
        role="progressbar"
        aria-label={PROGRESS_TEXT[progress.phase]}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
        className="h-2 overflow-hidden rounded bg-zinc-800"
      >
        <div className="h-full bg-purple-500" style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}

interface CsvImportPageProps {
  /** Where the chosen file is read (a worker by default). */
  openSession?: () => CsvSession;
}

export function CsvImportPage({ openSession = createCsvSession }: CsvImportPageProps = {}) {
  const accounts = useAppStore((s) => s.accounts);
  const categories = useAppStore((s) => s.categories);
  const baseCurrency = useBaseCurrency();
  const importCsvTransactions = useAppStore((s) => s.importCsvTransactions);
  const setActiveTab = useAppStore((s) => s.setActiveTab);

  const [rawText, setRawText] = useState("");
  const [headers, setHeaders] = useState<string[]>([]);
  const [rowCount, setRowCount] = useState(0);
  // Counts up with every file read, so that the preview is made again for the new file.
  const [fileVersion, setFileVersion] = useState(0);
  const [reading, setReading] = useState<Progress | null>(null);
  const [summary, setSummary] = useState<PreviewSummary | null>(null);
  const [checking, setChecking] = useState<Progress | null>(null);
  const [previewVersion, setPreviewVersion] = useState(0);
  const [targetAccountId, setTargetAccountId] = useState<Id>(() => defaultTargetAccount(accounts));
  const [fallbackCategoryId, setFallbackCategoryId] = useState<Id | null>(null);
  const [mapping, setMapping] = useState<ColumnMapping>(EMPTY_MAPPING);
  const [fallbackType, setFallbackType] = useState<CategoryKind>("expense");
  const [importing, setImporting] = useState(false);
  const [sentRows, setSentRows] = useState<number | null>(null);
  const [outcome, setOutcome] = useState<ImportOutcome | null>(null);
  const [parseError, setParseError] = useState<string | null>(null);

  // The reader of the chosen file lives as long as the page; answers to a request that a later one
  // replaced (another file, another mapping) are dropped by their sequence numbers.
  const sessionRef = useRef<CsvSession | null>(null);
  const session = useCallback(() => (sessionRef.current ??= openSession()), [openSession]);
  const openSeq = useRef(0);
  const previewSeq = useRef(0);
  const left = useRef(false);
  useEffect(() => {
    left.current = false;
    return () => {
      left.current = true;
      sessionRef.current?.close();
      sessionRef.current = null;
    };
  }, []);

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
  const activeAccounts = accounts.filter((account) => account.is_archived === 0);
  const currency = accounts.find((account) => account.id === targetAccountId)?.currency ?? baseCurrency;
  const opened = headers.length > 0;

  useEffect(() => {
    if (!opened) return;
    const seq = ++previewSeq.current;
    setSummary(null);
    setChecking({ phase: "checking", done: 0, total: rowCount });
    session()
      .preview({ mapping, fallbackType, today, dateSetting, currency }, (progress) => seq === previewSeq.current && setChecking(progress))
      .then(
        (made) => {
          if (seq !== previewSeq.current) return;
          setChecking(null);
          setSummary(made);
          setPreviewVersion(seq);
        },
        (err: unknown) => seq === previewSeq.current && (setChecking(null), setParseError(errorMessage(err))),
      );
  }, [opened, fileVersion, rowCount, mapping, fallbackType, today, dateSetting, currency, session]);

  /** Reads a text or a file; when it cannot be read, the parse error says why. */
  const open = async (source: CsvSource): Promise<void> => {
    const seq = ++openSeq.current;
    setReading({ phase: "reading", done: 0, total: 1 });
    try {
      const read = await session().open(source, (progress) => seq === openSeq.current && setReading(progress));
      if (seq !== openSeq.current) return;
      if (!read.ok) {
        setParseError(read.error);
        return;
      }
      setHeaders(read.headers);
      setRowCount(read.rowCount);
      setFileVersion((version) => version + 1);
      setParseError(null);
      setMapping((current) => ({ ...current, ...guessMapping(read.headers) }));
    } catch (err) {
      if (seq === openSeq.current) setParseError(errorMessage(err));
    } finally {
      if (seq === openSeq.current) setReading(null);
    }
  };

  const changeText = (text: string) => {
    setRawText(text);
    if (text.trim() !== "") {
      void open({ text });
    } else {
      openSeq.current++;
      setReading(null);
      setHeaders([]);
      setRowCount(0);
    }
  };

  // The column choices, target account and fallbacks are kept for the next file.
  const reset = () => {
    openSeq.current++;
    previewSeq.current++;
    setRawText("");
    setHeaders([]);
    setRowCount(0);
    setSummary(null);
    setChecking(null);
    setReading(null);
    setOutcome(null);
    setParseError(null);
  };

  /**
   * The valid rows go in parts of a few megabytes: all but the last are staged by the back end, and the
   * last part's import call imports them all in one transaction. A file that fits one part is one call.
   */
  const runImport = async () => {
    if (targetAccountId === 0) {
      window.alert("Please select a target account.");
      return;
    }
    if (!summary || summary.validCount === 0) {
      window.alert("No valid rows to import.");
      return;
    }
    const reader = session();
    setImporting(true);
    setSentRows(0);
    let token: string | null = null;
    let parted = false;
    try {
      let part = await reader.nextPart(true);
      let number = 1;
      while (!part.last) {
        parted = true;
        const following = reader.nextPart(false);
        following.catch(() => {});
        const staged: { staging_token: string } = await invoke("stage_csv_import_rows", {
          part: { staging_token: token, part: number, rows: part.rows },
        });
        token = staged.staging_token;
        number += 1;
        if (left.current) throw new Error("The page was left");
        setSentRows(part.rowsBefore + part.rows.length);
        part = await following;
      }
      const result = await importCsvTransactions({
        target_account_id: targetAccountId,
        default_category_id: fallbackCategoryId,
        rows: part.rows,
        ...(token === null ? {} : { staging_token: token }),
      });
      token = null;
      const failures = await reader.failures(result.failed_rows);
      if (!left.current) setOutcome({ importedCount: result.imported_count, failures });
    } catch (err) {
      // The back end drops the staged parts of a failed import call itself; these are the parts of an
      // import that never reached it.
      if (token !== null) invoke("discard_csv_import", { stagingToken: token }).catch(() => {});
      if (!left.current) window.alert(parted ? partedFailure(errorMessage(err)) : errorMessage(err));
    } finally {
      if (!left.current) {
        setImporting(false);
        setSentRows(null);
      }
    }
  };

  const loadRows = useCallback((start: number, end: number) => session().rows(start, end), [session]);
  const validCount = summary?.validCount ?? 0;
  const invalidCount = summary?.invalidCount ?? 0;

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
          reading={reading && <ProgressLine progress={reading} testId="csv-reading" />}
          onTextChange={changeText}
          onFile={(file) => void open({ file })}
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
            {summary ? (
              <div>
                <p className="text-lg font-bold text-white" data-testid="csv-valid-count">
                  {validCount} Valid Transactions Ready
                </p>
                <p className={invalidCount > 0 ? "text-sm text-amber-400" : "text-sm text-emerald-400"} data-testid="csv-invalid-count">
                  {invalidCount > 0 ? `${invalidCount} row(s) contain errors and will be clearly reported` : "All rows parsed cleanly"}
                </p>
                {summary.notKept && (
                  <p className="mt-1 text-sm text-zinc-300" data-testid="csv-not-kept">
                    {summary.notKept}
                  </p>
                )}
                {sentRows !== null && (
                  <p className="mt-1 text-sm text-zinc-300" data-testid="csv-import-progress" role="status">
                    {`Sending rows… ${formatCount(sentRows)} of ${formatCount(validCount)}`}
                  </p>
                )}
              </div>
            ) : (
              <div className="min-w-64 flex-1">{checking && <ProgressLine progress={checking} testId="csv-checking" />}</div>
            )}
            <button
              type="button"
              data-testid="csv-import-button"
              disabled={importing || summary === null || validCount === 0}
              onClick={() => void runImport()}
              className="flex items-center gap-2 rounded-lg bg-purple-600 px-5 py-2.5 text-sm font-bold text-white hover:bg-purple-500 disabled:cursor-not-allowed disabled:opacity-50"
            >
              {importing ? <RefreshCw size={16} className="animate-spin" /> : <Upload size={16} />}
              {`Import ${validCount} Transactions`}
            </button>
          </div>

          {summary && (
            <CsvPreviewTable
              rowCount={summary.total}
              loadRows={loadRows}
              version={previewVersion}
              currency={currency}
              hasFallbackCategory={fallbackCategoryId !== null}
            />
          )}
        </>
      )}
    </div>
  );
}
