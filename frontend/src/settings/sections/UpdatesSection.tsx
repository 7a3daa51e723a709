import clsx from "clsx";
import { Download, RefreshCw, Sparkles } from "lucide-react";
import { useShallow } from "zustand/react/shallow";
import { useAppStore } from "../../store";
import { cardBadge, cardButton, cardNotes, pickUpdateFields, CHECK_FAILED_NOTE, type CardBadge } from "../../shell/updateView";
import { captionText, sectionClass, titleText } from "../settingsStyles";

const BADGE_TONE: Record<CardBadge["tone"], string> = {
  offer: "border-purple-500/40 bg-purple-500/15 text-purple-300",
  current: "border-emerald-500/40 bg-emerald-500/15 text-emerald-400",
  failed: "border-amber-500/40 bg-amber-500/15 text-amber-400",
};

const BUTTON_LOOK = {
  restart: "animate-pulse bg-emerald-600 text-white hover:bg-emerald-500",
  install: "bg-purple-600 text-white hover:bg-purple-500",
  check: "border border-zinc-700 bg-zinc-900 text-zinc-200 hover:bg-zinc-800",
} as const;

/** The version in use, the offer of the last check, and the one button that applies now. */
export function UpdatesSection() {
  const theme = useAppStore((s) => s.theme);
  const fields = useAppStore(useShallow(pickUpdateFields));
  const checkForAppUpdate = useAppStore((s) => s.checkForAppUpdate);
  const installAppUpdate = useAppStore((s) => s.installAppUpdate);
  const restartApp = useAppStore((s) => s.restartApp);

  const badge = cardBadge(fields);
  const notes = cardNotes(fields);
  const button = cardButton(fields);
  const run = { restart: restartApp, install: installAppUpdate, check: checkForAppUpdate }[button.action];
  const Icon = button.action === "install" && !button.spinning ? Download : RefreshCw;

  return (
    <section className={sectionClass(theme)} data-testid="settings-updates">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="min-w-0 flex-1 space-y-2">
          <div className="flex flex-wrap items-center gap-3">
            <Sparkles size={20} className="text-purple-400" />
            <h2 className={clsx("text-lg font-bold", titleText(theme))}>Software Version &amp; In-App Updates</h2>
            <span data-testid="update-card-badge" className={clsx("rounded-full border px-2.5 py-0.5 text-xs font-bold", BADGE_TONE[badge.tone])}>
              {badge.text}
            </span>
          </div>
          {notes !== null && (
            <p className={clsx("text-sm", captionText(theme))} data-testid="update-card-notes">{notes}</p>
          )}
          {fields.updateCheckFailed && (
            <p className="text-sm text-amber-400" data-testid="update-card-check-failed">{CHECK_FAILED_NOTE}</p>
          )}
          {fields.updateError && (
            <p className="text-sm font-bold text-red-400" data-testid="update-card-error">{fields.updateError}</p>
          )}
        </div>
        <button
          type="button"
          data-testid="update-card-button"
          data-action={button.action}
          disabled={button.disabled}
          onClick={() => void run()}
          className={clsx(
            "flex items-center gap-2 rounded-lg px-4 py-2 text-sm font-bold disabled:opacity-60",
            BUTTON_LOOK[button.action],
          )}
        >
          <Icon size={16} className={clsx(button.spinning && "animate-spin")} />
          {button.label}
        </button>
      </div>
    </section>
  );
}
