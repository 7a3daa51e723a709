import { FullWindowOverlay } from "../../styles/FullWindowOverlay";

export interface TransactionFormModalProps {
  isOpen: boolean;
  onClose: () => void;
  onSaved: () => void | Promise<void>;
}

// Placeholder until the transaction form itself is built.
export function TransactionFormModal({ isOpen }: TransactionFormModalProps) {
  if (!isOpen) return null;
  return (
    <FullWindowOverlay
      className="z-40 flex items-center justify-center bg-black/70 p-4"
      panelClassName="w-full max-w-lg rounded-2xl border border-zinc-800 bg-zinc-900 p-6"
      role="dialog"
      aria-modal="true"
      aria-label="New Transaction"
    >
      <h2 className="text-lg font-bold">New Transaction</h2>
    </FullWindowOverlay>
  );
}
