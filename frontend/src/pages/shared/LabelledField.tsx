import type { InputHTMLAttributes, ReactNode, SelectHTMLAttributes, TextareaHTMLAttributes } from "react";
import { dateFieldHint } from "../../format";
import { FIELD, LABEL } from "./formStyles";

// A form field with its label above it, in the dialogs' one look. The id names the field for its label
// and, as its test id, for the tests.
type Labelled<T> = Omit<T, "id" | "className"> & { id: string; label: ReactNode };

function Field({ id, label, children }: { id: string; label: ReactNode; children: ReactNode }) {
  return (
    <div>
      <label htmlFor={id} className={LABEL}>
        {label}
      </label>
      {children}
    </div>
  );
}

/**
 * The order a date field's control takes its date in, beside the field and read out with it, where that
 * order is not the chosen date format's (the control follows the web view's language).
 */
export function DateOrderHint({ id }: { id: string }) {
  const hint = dateFieldHint();
  if (!hint) return null;
  return (
    <p id={id} className="mt-1 text-[11px] text-zinc-500" data-testid={id}>
      {hint}
    </p>
  );
}

/** The id of a date field's order hint, to be named in its aria-describedby (with any other). */
export function dateHintDescribedBy(fieldId: string, others?: string): string | undefined {
  const ids = [others, dateFieldHint() ? `${fieldId}-order` : undefined].filter(Boolean);
  return ids.length > 0 ? ids.join(" ") : undefined;
}

export function LabelledInput({ id, label, ...input }: Labelled<InputHTMLAttributes<HTMLInputElement>>) {
  const isDate = input.type === "date";
  return (
    <Field id={id} label={label}>
      <input
        id={id}
        data-testid={id}
        className={FIELD}
        {...input}
        aria-describedby={isDate ? dateHintDescribedBy(id, input["aria-describedby"]) : input["aria-describedby"]}
      />
      {isDate && <DateOrderHint id={`${id}-order`} />}
    </Field>
  );
}

export function LabelledSelect({ id, label, children, ...select }: Labelled<SelectHTMLAttributes<HTMLSelectElement>>) {
  return (
    <Field id={id} label={label}>
      <select id={id} data-testid={id} className={FIELD} {...select}>
        {children}
      </select>
    </Field>
  );
}

export function LabelledTextarea({ id, label, ...textarea }: Labelled<TextareaHTMLAttributes<HTMLTextAreaElement>>) {
  return (
    <Field id={id} label={label}>
      <textarea id={id} data-testid={id} className={FIELD} {...textarea} />
    </Field>
  );
}
