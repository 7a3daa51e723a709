import { useState } from "react";
import clsx from "clsx";
import { Calendar, CircleCheck, Clock, FileText, Pen, Plus, ShieldCheck, Trash2, TriangleAlert, type LucideIcon } from "lucide-react";
import { formatDate } from "../../format";
import { errorMessage, useAppStore } from "../../store";
import type { WarrantyItem } from "../../store/types";
import { DialogFrame } from "../shared/DialogFrame";
import { useFormatRefresh } from "../shared/useFormatRefresh";
import { WarrantyFormDialog } from "./WarrantyFormDialog";
import {
  checkWarrantyFields,
  expiringSoonCount,
  fieldsOf,
  newWarrantyFields,
  warrantyBadge,
  type BadgeTone,
  type WarrantyFormFields,
} from "./warrantyModel";

const BADGE_LOOK: Record<BadgeTone, { icon: LucideIcon; className: string }> = {
  expired: { icon: TriangleAlert, className: "border-red-500/40 bg-red-500/15 text-red-400" },
  soon: { icon: Clock, className: "border-amber-500/40 bg-amber-500/15 text-amber-400" },
  active: { icon: CircleCheck, className: "border-emerald-500/40 bg-emerald-500/15 text-emerald-400" },
};

const ICON_BUTTON = "rounded-lg p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-white";

interface WarrantyCardProps {
  warranty: WarrantyItem;
  onEdit: () => void;
  onDelete: () => void;
}

function WarrantyCard({ warranty, onEdit, onDelete }: WarrantyCardProps) {
  const badge = warrantyBadge(warranty);
  const { icon: BadgeIcon, className: badgeClass } = BADGE_LOOK[badge.tone];
  return (
    <div
      data-testid="warranty-card"
      data-warranty-id={warranty.id}
      data-tone={badge.tone}
      className={clsx(
        "flex flex-col gap-3 rounded-2xl border bg-zinc-900 p-5",
        badge.tone === "expired" && "border-zinc-800 opacity-60",
        // The card frame is repainted by the theme; the outline keeps the warning visible.
        badge.tone === "soon" && "outline outline-amber-500/60",
        badge.tone === "active" && "border-zinc-800",
      )}
    >
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <h3 className="font-bold break-words text-white" data-testid="warranty-name">{warranty.item_name}</h3>
          <p className="text-xs text-zinc-400" data-testid="warranty-purchased">
            {warranty.purchase_date ? `Purchased: ${warranty.purchase_date}` : "Purchase date not set"}
          </p>
        </div>
        <div className="flex shrink-0 gap-1">
          <button type="button" title="Edit warranty" aria-label="Edit warranty" onClick={onEdit} className={ICON_BUTTON} data-testid="warranty-edit">
            <Pen size={15} />
          </button>
          <button type="button" title="Delete warranty" aria-label="Delete warranty" onClick={onDelete} className={ICON_BUTTON} data-testid="warranty-delete">
            <Trash2 size={15} />
          </button>
        </div>
      </div>
      <div className="flex flex-wrap items-center gap-3 text-sm">
        <span className={clsx("flex items-center gap-1 rounded-full border px-2.5 py-0.5 text-xs font-bold", badgeClass)} data-testid="warranty-badge">
          <BadgeIcon size={13} />
          {badge.text}
        </span>
        <span className="flex items-center gap-1 text-zinc-400" data-testid="warranty-valid-until">
          <Calendar size={14} />
          Valid until: <strong className="text-zinc-200">{warranty.expires_on ? formatDate(warranty.expires_on) : "Indefinite"}</strong>
        </span>
      </div>
      {warranty.notes && (
        <p className="rounded-lg bg-zinc-950/70 p-3 text-sm break-words whitespace-pre-wrap text-zinc-300" data-testid="warranty-notes">
          {warranty.notes}
        </p>
      )}
      {warranty.transaction_id !== null && (
        <div className="flex items-center gap-2 border-t border-zinc-800 pt-3 text-xs text-zinc-400" data-testid="warranty-linked">
          <FileText size={14} />
          {`Linked to Transaction #${warranty.transaction_id}`}
        </div>
      )}
    </div>
  );
}

export function WarrantiesPage() {
  useFormatRefresh();
  const warranties = useAppStore((s) => s.warranties);
  const createWarranty = useAppStore((s) => s.createWarranty);
  const updateWarranty = useAppStore((s) => s.updateWarranty);
  const deleteWarranty = useAppStore((s) => s.deleteWarranty);

  const [formOpen, setFormOpen] = useState(false);
  const [editing, setEditing] = useState<WarrantyItem | null>(null);
  const [fields, setFields] = useState<WarrantyFormFields>(() => newWarrantyFields());
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [deleteId, setDeleteId] = useState<number | null>(null);

  const soon = expiringSoonCount(warranties);

  const openNew = () => {
    setEditing(null);
    setFields(newWarrantyFields());
    setError(null);
    setFormOpen(true);
  };

  const openEdit = (warranty: WarrantyItem) => {
    setEditing(warranty);
    setFields(fieldsOf(warranty));
    setError(null);
    setFormOpen(true);
  };

  const save = async () => {
    if (saving) return;
    setError(null);
    const checked = checkWarrantyFields(fields);
    if (!checked.ok) {
      setError(checked.message);
      return;
    }
    setSaving(true);
    try {
      if (editing) await updateWarranty(editing.id, checked.payload);
      else await createWarranty(checked.payload);
      setFormOpen(false);
    } catch (err) {
      setError(errorMessage(err));
    } finally {
      setSaving(false);
    }
  };

  const confirmDelete = async () => {
    if (deleteId === null) return;
    try {
      await deleteWarranty(deleteId);
      setDeleteId(null);
    } catch (err) {
      window.alert(errorMessage(err));
    }
  };

  return (
    <div className="space-y-6" data-testid="warranties-page">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="flex items-center gap-2 text-2xl font-black text-white">
            <ShieldCheck size={26} className="text-emerald-400" />
            Warranties
          </h1>
          <p className="text-sm text-zinc-400">Track purchase warranties, expiration countdowns &amp; repair coverage</p>
        </div>
        <button
          type="button"
          onClick={openNew}
          className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
          data-testid="warranty-add"
        >
          <Plus size={16} />
          Add Warranty
        </button>
      </div>

      {soon > 0 && (
        <div className="flex items-center gap-3 rounded-lg border border-amber-500/40 bg-amber-500/10 p-4 text-sm text-amber-300" role="status" data-testid="warranty-warning">
          <TriangleAlert size={20} className="shrink-0" />
          <p>
            <strong>{`${soon} item(s)`}</strong>
            {" have warranties expiring within the next 30 days. Review them before coverage ends."}
          </p>
        </div>
      )}

      {warranties.length === 0 ? (
        <div className="flex flex-col items-center rounded-2xl border border-dashed border-zinc-800 bg-zinc-900 px-6 py-16 text-center" data-testid="warranties-empty">
          <ShieldCheck size={48} className="mb-3 text-zinc-600" />
          <h2 className="text-lg font-bold text-white">No Tracked Warranties</h2>
          <p className="mb-4 max-w-md text-sm text-zinc-400">
            Track electronic goods, appliances, and vehicle warranties with automatic expiration reminders.
          </p>
          <button
            type="button"
            onClick={openNew}
            className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
            data-testid="warranty-add-first"
          >
            <Plus size={16} />
            Add First Warranty
          </button>
        </div>
      ) : (
        <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
          {warranties.map((warranty) => (
            <WarrantyCard key={warranty.id} warranty={warranty} onEdit={() => openEdit(warranty)} onDelete={() => setDeleteId(warranty.id)} />
          ))}
        </div>
      )}

      {formOpen && (
        <WarrantyFormDialog
          editing={editing !== null}
          fields={fields}
          onChange={setFields}
          error={error}
          saving={saving}
          onSubmit={() => void save()}
          onClose={() => setFormOpen(false)}
        />
      )}

      {deleteId !== null && (
        <DialogFrame titleId="warranty-delete-title" testId="warranty-delete-dialog" onEscape={() => setDeleteId(null)}>
          <div className="space-y-4 p-6">
            <h2 id="warranty-delete-title" className="text-lg font-bold text-white">Delete Warranty?</h2>
            <p className="text-sm text-zinc-300">Are you sure you want to delete this warranty record?</p>
            <div className="flex justify-end gap-3">
              <button
                type="button"
                onClick={() => setDeleteId(null)}
                className="rounded-lg bg-zinc-800 px-4 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-700"
                data-testid="warranty-delete-cancel"
              >
                Cancel
              </button>
              <button
                type="button"
                onClick={() => void confirmDelete()}
                className="rounded-lg bg-red-600 px-4 py-2 text-sm font-bold text-white hover:bg-red-500"
                data-testid="warranty-delete-confirm"
              >
                Delete
              </button>
            </div>
          </div>
        </DialogFrame>
      )}
    </div>
  );
}
