import { TriangleAlert } from "lucide-react";

interface StartupErrorScreenProps {
  error: string;
}

/** Shown for the rest of the run when the database could not be opened; there is deliberately no retry. */
export function StartupErrorScreen({ error }: StartupErrorScreenProps) {
  return (
    <div className="flex h-screen w-screen items-center justify-center bg-zinc-950 p-6 text-white">
      <div className="w-full max-w-lg rounded-2xl border border-rose-500/40 bg-zinc-900 p-6 shadow-2xl">
        <div className="mb-4 flex items-center gap-3">
          <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-rose-500/15 text-rose-400">
            <TriangleAlert size={22} />
          </div>
          <h1 className="text-lg font-bold">Tavrine could not open your database</h1>
        </div>
        <p className="mb-4 text-sm leading-relaxed text-zinc-300">
          Your data has not been modified. Close Tavrine and try again. If this keeps happening, restore a backup
          from the <span className="font-mono">backups</span> folder next to your database, or report the error
          below.
        </p>
        <pre className="max-h-60 overflow-auto whitespace-pre-wrap break-words rounded-lg bg-zinc-950 p-3 font-mono text-xs text-rose-400 select-text">
          {error}
        </pre>
      </div>
    </div>
  );
}
