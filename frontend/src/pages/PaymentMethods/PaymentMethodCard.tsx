import clsx from "clsx";
import { Pen, Trash2 } from "lucide-react";
import type { PaymentMethodItem } from "../../store/types";
import { DEFAULT_PAYMENT_COLOR, paymentIcon } from "./paymentMethodLook";

interface PaymentMethodCardProps {
  method: PaymentMethodItem;
  onEdit: () => void;
  onDelete: () => void;
  onToggleActive: () => void;
  onMakeDefault: () => void;
}

export function PaymentMethodCard({ method, onEdit, onDelete, onToggleActive, onMakeDefault }: PaymentMethodCardProps) {
  const Icon = paymentIcon(method.icon);
  const color = method.color || DEFAULT_PAYMENT_COLOR;
  const isDefault = method.is_default === 1;
  const isActive = method.is_active === 1;

  return (
    <div
      className={clsx("flex flex-col rounded-xl border border-zinc-800 bg-zinc-950 p-4", !isActive && "opacity-60")}
      data-testid="payment-method-card"
      data-method-id={method.id}
    >
      <div className="flex items-start justify-between gap-3">
        <div className="flex min-w-0 items-center gap-3">
          <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg" style={{ backgroundColor: `${color}25` }}>
            <Icon size={20} style={{ color }} />
          </div>
          <div className="min-w-0">
            <div className="flex items-center gap-2">
              <h4 className="truncate font-bold text-white" title={method.name} data-testid="payment-method-name">
                {method.name}
              </h4>
              {isDefault && (
                <span className="shrink-0 rounded bg-purple-500/20 px-1.5 py-0.5 text-[10px] font-black text-purple-300" data-testid="payment-method-default-badge">
                  DEFAULT
                </span>
              )}
            </div>
            <p className="text-xs font-semibold text-zinc-500">
              {method.type_key.toUpperCase()} •{" "}
              <span className={isActive ? "text-emerald-400" : "text-zinc-500"}>{isActive ? "Active" : "Inactive"}</span>
            </p>
          </div>
        </div>
        <div className="flex shrink-0 gap-0.5">
          <button type="button" title="Edit method" aria-label="Edit method" data-testid="payment-method-edit" onClick={onEdit} className="rounded-md p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-blue-400">
            <Pen size={14} />
          </button>
          {!isDefault && (
            <button type="button" title="Delete method" aria-label="Delete method" data-testid="payment-method-delete" onClick={onDelete} className="rounded-md p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-red-400">
              <Trash2 size={14} />
            </button>
          )}
        </div>
      </div>

      <div className="mt-4 flex items-center justify-between border-t border-zinc-800 pt-3 text-xs font-bold">
        <button
          type="button"
          data-testid="payment-method-toggle"
          onClick={onToggleActive}
          className={clsx("rounded-md px-2 py-1", isActive ? "text-zinc-400 hover:bg-zinc-800" : "bg-emerald-500/15 text-emerald-400 hover:bg-emerald-500/25")}
        >
          {isActive ? "Disable" : "Enable"}
        </button>
        {isDefault ? (
          <span className="text-purple-300" data-testid="payment-method-primary">
            Primary Default
          </span>
        ) : (
          <button type="button" data-testid="payment-method-make-default" onClick={onMakeDefault} className="rounded-md px-2 py-1 text-purple-400 hover:bg-purple-500/15">
            Make Default
          </button>
        )}
      </div>
    </div>
  );
}
