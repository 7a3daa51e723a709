import { ShieldCheck } from "lucide-react";
import { FullWindowOverlay } from "../styles/FullWindowOverlay";

/** Hides the window's content while it has no focus; pointer events pass through to the page. */
export function PrivacyShieldOverlay() {
  return (
    <FullWindowOverlay
      className="pointer-events-none z-50 flex select-none items-center justify-center bg-black/40 backdrop-blur-md"
      panelClassName="flex items-center gap-2 rounded-full border border-purple-500/60 bg-zinc-900/90 px-5 py-3 shadow-xl"
      aria-hidden="true"
    >
      <ShieldCheck size={18} className="text-purple-400" />
      <span className="text-sm font-bold">Privacy Shield Active (Window Unfocused)</span>
    </FullWindowOverlay>
  );
}
