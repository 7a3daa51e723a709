import clsx from "clsx";
import { RefreshCw } from "lucide-react";
import { useAppStore } from "../store";
import { cardClass, mutedText } from "./cardStyles";

/** The line a card shows in place of its figures while what they come from is on its way. */
export function LoadingLine({ text }: { text: string }) {
  const theme = useAppStore((s) => s.theme);
  return (
    <div className={clsx("flex items-center justify-center gap-2 py-8 text-sm", mutedText(theme))} data-testid="card-loading">
      <RefreshCw size={16} className="animate-spin" />
      {text}
    </div>
  );
}

/** A card in its loading state. */
export function CardLoading({ text }: { text: string }) {
  const theme = useAppStore((s) => s.theme);
  return (
    <section className={cardClass(theme)} aria-busy="true">
      <LoadingLine text={text} />
    </section>
  );
}
