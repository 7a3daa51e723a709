// A page's own "delete this?" dialog, for deletions the pages confirm in the window rather than in the
// web view's confirm box.
import { Trash2 } from "lucide-react";
import { DialogFrame } from "./DialogFrame";

interface DeleteConfirmDialogProps {
  heading: string;
  text: string;
  testId: string;
  onCancel: () => void;
  onConfirm: () => void;
}

export function DeleteConfirmDialog({ heading, text, testId, onCancel, onConfirm }: DeleteConfirmDialogProps) {
  const titleId = `${testId}-title`;
  return (
    <DialogFrame titleId={titleId} testId={testId} onEscape={onCancel}>
      <div className="space-y-4 px-6 py-6">
        <div className="flex items-center gap-3">
          <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-rose-500/15 text-rose-400">
            <Trash2 size={18} />
          </div>
          <h2 id={titleId} className="text-lg font-bold text-white">
            {heading}
          </h2>
        </div>
        <p className="text-sm text-zinc-400">{text}</p>
        <div className="flex justify-end gap-3 pt-2">
          <button
            type="button"
            data-testid={`${testId}-cancel`}
            onClick={onCancel}
            className="rounded-lg bg-zinc-800 px-4 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-700"
          >
            Cancel
          </button>
          <button
            type="button"
            data-testid={`${testId}-confirm`}
            onClick={onConfirm}
            className="rounded-lg bg-rose-600 px-4 py-2 text-sm font-bold text-white hover:bg-rose-500"
          >
            Delete
          </button>
        </div>
      </div>
    </DialogFrame>
  );
}
