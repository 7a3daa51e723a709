import { FullWindowOverlay } from "../styles/FullWindowOverlay";

export interface CommandPaletteProps {
  isOpen: boolean;
  onClose: () => void;
  onOpenNewTransaction: () => void;
}

// Placeholder until the palette itself is built.
export function CommandPalette({ isOpen }: CommandPaletteProps) {
  if (!isOpen) return null;
  return (
    <FullWindowOverlay
      className="z-40 flex items-start justify-center bg-black/60 p-4 pt-24"
      panelClassName="w-full max-w-xl rounded-2xl border border-zinc-800 bg-zinc-900 p-6"
      role="dialog"
      aria-modal="true"
      aria-label="Command Palette"
    >
      <h2 className="text-lg font-bold">Command Palette</h2>
    </FullWindowOverlay>
  );
}
