// The warranties page's rules: the status badge, the warning count, the form's defaults and payload.
import { datesProblem, todayIso } from "../../format";
import type { UpdateWarrantyPayload, WarrantyItem } from "../../store/types";

export type BadgeTone = "expired" | "soon" | "active";

export interface WarrantyBadge {
  tone: BadgeTone;
  text: string;
}

/** Expired wins over expiring soon; a warranty without a usable expiry date counts as active. */
export function warrantyBadge(w: WarrantyItem): WarrantyBadge {
  if (w.is_expired) return { tone: "expired", text: "Expired" };
  if (w.is_expiring_soon) return { tone: "soon", text: `Expiring Soon (${w.days_remaining}d left)` };
  // Only the transaction form can record a warranty without an expiry date: no count to show.
  if (w.days_remaining === null) return { tone: "active", text: "Active" };
  return { tone: "active", text: `Active (${w.days_remaining}d left)` };
}

export const expiringSoonCount = (list: readonly WarrantyItem[]) => list.filter((w) => w.is_expiring_soon).length;

/** The same calendar day a year on; 29 February moves to 1 March of a common year. */
export function oneYearAfter(isoDate: string): string {
  const [year, month, day] = isoDate.split("-").map(Number);
  return todayIso(new Date(year + 1, month - 1, day));
}

export interface WarrantyFormFields {
  name: string;
  purchaseDate: string;
  expiresOn: string;
  notes: string;
}

export function newWarrantyFields(today: string = todayIso()): WarrantyFormFields {
  return { name: "", purchaseDate: today, expiresOn: oneYearAfter(today), notes: "" };
}

export function fieldsOf(w: WarrantyItem): WarrantyFormFields {
  return { name: w.item_name, purchaseDate: w.purchase_date ?? "", expiresOn: w.expires_on ?? "", notes: w.notes ?? "" };
}

/** Both dates within the years a date field accepts, and an expiry no earlier than the purchase. */
export function warrantyDatesProblem(purchaseDate: string, expiresOn: string): string | null {
  const problem = datesProblem([["Purchase date", purchaseDate], ["Expiry date", expiresOn]]);
  if (problem) return problem;
  // Both are "YYYY-MM-DD": the texts sort as the dates do.
  if (purchaseDate !== "" && expiresOn !== "" && expiresOn < purchaseDate) return "Expiry date cannot be before the purchase date";
  return null;
}

export type CheckedWarranty = { ok: true; payload: UpdateWarrantyPayload } | { ok: false; message: string };

/** The payload sent on save; never a transaction link, which only the transaction form sets. */
export function checkWarrantyFields(fields: WarrantyFormFields): CheckedWarranty {
  const name = fields.name.trim();
  if (name === "") return { ok: false, message: "Item name is required" };
  if (fields.expiresOn === "") return { ok: false, message: "Expiration date is required" };
  const dates = warrantyDatesProblem(fields.purchaseDate, fields.expiresOn);
  if (dates) return { ok: false, message: dates };
  const notes = fields.notes.trim();
  return {
    ok: true,
    payload: {
      item_name: name,
      purchase_date: fields.purchaseDate === "" ? null : fields.purchaseDate,
      expires_on: fields.expiresOn,
      notes: notes === "" ? null : notes,
    },
  };
}
