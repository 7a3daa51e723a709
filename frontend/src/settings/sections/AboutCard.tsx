import clsx from "clsx";
import { ShieldCheck } from "lucide-react";
import { useAppStore } from "../../store";
import { APP_VERSION } from "../../shell/appInfo";
import { captionText, sectionClass, titleText } from "../settingsStyles";

export function AboutCard() {
  const theme = useAppStore((s) => s.theme);
  return (
    <section className={sectionClass(theme)} data-testid="settings-about">
      <div className="flex items-start gap-4">
        <div className="flex h-11 w-11 shrink-0 items-center justify-center rounded-lg bg-emerald-500/15 text-emerald-400">
          <ShieldCheck size={22} />
        </div>
        <div className="min-w-0 flex-1 space-y-2">
          <div className="flex flex-wrap items-center gap-2">
            <h2 className={clsx("text-lg font-bold", titleText(theme))}>Tavrine — 100% Free &amp; Private</h2>
            <span className="rounded-full border border-emerald-500/40 bg-emerald-500/15 px-2 py-0.5 text-xs font-bold text-emerald-400">
              Source-Available
            </span>
          </div>
          <p className={clsx("text-sm", captionText(theme))}>
            Tavrine is free, 100% offline, and private desktop software built for Linux users worldwide. Zero tracking, zero telemetry.
          </p>
          <div className="flex flex-wrap items-center gap-3 text-xs">
            <span className="flex items-center gap-2 rounded-full border border-sky-500/30 bg-sky-500/10 px-3 py-1 font-semibold text-sky-300">
              <span className="h-2 w-2 animate-pulse rounded-full bg-sky-400" />
              Proudly made with Arch Linux
            </span>
            <span className={clsx("font-mono", captionText(theme))} data-testid="settings-about-version">
              {`Tavrine v${APP_VERSION} • Native Desktop`}
            </span>
          </div>
        </div>
      </div>
    </section>
  );
}
