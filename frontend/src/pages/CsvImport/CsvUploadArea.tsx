import { useRef, type ChangeEvent, type ReactNode } from "react";
import { FileSpreadsheet, Upload } from "lucide-react";

interface CsvUploadAreaProps {
  rawText: string;
  parseError: string | null;
  /** How far the reading of a chosen file or pasted text is, while it is read. */
  reading: ReactNode;
  onTextChange: (text: string) => void;
  onFile: (file: File) => void;
}

const PASTE_PLACEHOLDER = [
  "Date,Amount,Type,Category,Note",
  "2024-01-15,250.00,expense,Groceries,Weekly groceries",
  "2024-01-31,1500.00,income,Salary,Monthly salary",
].join("\n");

/** The first view: a file chooser and a box for pasted CSV text. */
export function CsvUploadArea({ rawText, parseError, reading, onTextChange, onFile }: CsvUploadAreaProps) {
  const fileInput = useRef<HTMLInputElement>(null);

  const chooseFile = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Cleared so that choosing the same file again (after a reset) is noticed.
    event.target.value = "";
    if (file) onFile(file);
  };

  return (
    <div className="space-y-6 rounded-2xl border border-zinc-800 bg-zinc-900 p-6" data-testid="csv-upload-area">
      <div className="flex flex-col items-center rounded-xl border border-dashed border-zinc-700 bg-zinc-950 px-6 py-10 text-center">
        <FileSpreadsheet size={40} className="mb-3 text-purple-400" />
        <h2 className="text-lg font-bold text-white">Upload CSV Statement File</h2>
        <p className="mt-1 text-sm text-zinc-400">Select a .csv file exported from your bank or money manager app.</p>
        <input
          ref={fileInput}
          type="file"
          accept=".csv,text/csv"
          aria-label="CSV file"
          data-testid="csv-file-input"
          onChange={chooseFile}
          className="hidden"
        />
        <button
          type="button"
          data-testid="csv-choose-file"
          onClick={() => fileInput.current?.click()}
          className="mt-5 flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
        >
          <Upload size={16} />
          Choose CSV File
        </button>
      </div>

      <div>
        <label htmlFor="csv-paste" className="mb-2 block text-sm font-semibold text-zinc-300">
          Or Paste CSV Data Directly:
        </label>
        <textarea
          id="csv-paste"
          rows={5}
          data-testid="csv-paste"
          placeholder={PASTE_PLACEHOLDER}
          value={rawText}
          onChange={(event) => onTextChange(event.target.value)}
          className="w-full rounded-lg border border-zinc-700 bg-zinc-950 px-3 py-2 font-mono text-sm text-white select-text"
        />
        {reading && <div className="mt-3">{reading}</div>}
        {parseError && (
          <div role="alert" data-testid="csv-parse-error" className="mt-3 rounded-lg border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-400">
            {parseError}
          </div>
        )}
      </div>
    </div>
  );
}
