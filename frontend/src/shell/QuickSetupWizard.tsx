import { FullWindowOverlay } from "../styles/FullWindowOverlay";

export interface QuickSetupWizardProps {
  isOpen: boolean;
  onClose: () => void;
  onCompleted: () => void;
}

// Placeholder until the wizard itself is built; it only offers a way out.
export function QuickSetupWizard({ isOpen, onClose }: QuickSetupWizardProps) {
  if (!isOpen) return null;
  return (
    <FullWindowOverlay
      className="z-40 flex items-center justify-center bg-black/70 p-4"
      panelClassName="w-full max-w-md rounded-2xl border border-zinc-800 bg-zinc-900 p-6"
      role="dialog"
      aria-modal="true"
      aria-label="Quick Setup"
    >
      <h2 className="mb-4 text-lg font-bold">Quick Setup</h2>
      <button type="button" onClick={onClose} className="rounded-lg bg-zinc-800 px-4 py-2 text-sm">
        Close
      </button>
    </FullWindowOverlay>
  );
}
