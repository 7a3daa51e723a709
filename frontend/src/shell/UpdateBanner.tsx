import clsx from "clsx";
import { CircleAlert, CircleCheck, Download, RefreshCw, Sparkles, X } from "lucide-react";
import { useShallow } from "zustand/react/shallow";
import { invoke, useAppStore } from "../store";
import { DOWNLOAD_PAGE_URL } from "./appInfo";
import { bannerNotes, bannerShown, pickUpdateFields } from "./updateView";

/** The desktop's browser through the opener; the web view's own new window when that fails. */
export async function openDownloadPage(): Promise<void> {
  try {
    await invoke("opener:open_url", { url: DOWNLOAD_PAGE_URL });
  } catch {
    window.open(DOWNLOAD_PAGE_URL, "_blank", "noopener");
  }
}

/** Above every page while a newer version is offered and the user has not closed it. */
export function UpdateBanner() {
  const fields = useAppStore(useShallow(pickUpdateFields));
  const installAppUpdate = useAppStore((s) => s.installAppUpdate);
  const restartApp = useAppStore((s) => s.restartApp);
  const setDismissUpdateBanner = useAppStore((s) => s.setDismissUpdateBanner);
  if (!bannerShown(fields)) return null;

  const info = fields.updateInfo!;
  const installed = fields.updateInstallSuccess;
  return (
    <div
      data-testid="update-banner"
      className={clsx(
        "mb-6 flex flex-wrap items-center justify-between gap-4 rounded-lg border p-4",
        installed ? "border-emerald-500/40 bg-emerald-500/10" : "border-purple-500/40 bg-purple-500/10",
      )}
    >
      <div className="flex min-w-0 flex-1 items-start gap-3">
        <div
          className={clsx(
            "flex h-10 w-10 shrink-0 items-center justify-center rounded-lg",
            installed ? "bg-emerald-500/20 text-emerald-400" : "bg-purple-500/20 text-purple-300",
          )}
        >
          {installed ? <CircleCheck size={20} /> : <Sparkles size={20} className="animate-pulse" />}
        </div>
        <div className="min-w-0">
          <div className="flex flex-wrap items-center gap-2 text-sm">
            <span className="font-black uppercase tracking-wide text-white" data-testid="update-banner-label">
              {installed ? "✓ Update Installed" : "✨ New Update Available"}
            </span>
            <span className="rounded-full bg-purple-500/20 px-2 py-0.5 text-xs font-bold text-purple-200" data-testid="update-banner-version">
              {`v${info.latest_version}`}
            </span>
            {info.published_at !== "" && (
              <span className="text-xs text-zinc-400" data-testid="update-banner-released">{`• Released ${info.published_at}`}</span>
            )}
          </div>
          <p className="mt-1 text-sm text-zinc-300" data-testid="update-banner-notes">{bannerNotes(fields)}</p>
          {fields.updateError && (
            <p className="mt-2 flex flex-wrap items-center gap-2 text-sm text-red-400" data-testid="update-banner-error">
              <CircleAlert size={16} className="shrink-0" />
              <span>{fields.updateError}</span>
              <button
                type="button"
                data-testid="update-banner-website"
                onClick={() => void openDownloadPage()}
                className="font-semibold underline"
              >
                Download from website instead
              </button>
            </p>
          )}
        </div>
      </div>
      <div className="flex items-center gap-2">
        {installed ? (
          <button
            type="button"
            data-testid="update-banner-restart"
            onClick={() => void restartApp()}
            className="flex animate-pulse items-center gap-2 rounded-lg bg-emerald-600 px-4 py-2 text-sm font-bold text-white hover:bg-emerald-500"
          >
            <RefreshCw size={16} />
            Restart Tavrine
          </button>
        ) : (
          <button
            type="button"
            data-testid="update-banner-install"
            disabled={fields.isInstallingUpdate}
            onClick={() => void installAppUpdate()}
            className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500 disabled:opacity-60"
          >
            {fields.isInstallingUpdate ? <RefreshCw size={16} className="animate-spin" /> : <Download size={16} />}
            {fields.isInstallingUpdate ? "Downloading & Installing..." : "Update Now"}
          </button>
        )}
        <button
          type="button"
          title="Dismiss notification"
          aria-label="Dismiss notification"
          data-testid="update-banner-dismiss"
          onClick={() => setDismissUpdateBanner(true)}
          className="rounded-lg p-2 text-zinc-400 hover:bg-zinc-800 hover:text-white"
        >
          <X size={18} />
        </button>
      </div>
    </div>
  );
}
