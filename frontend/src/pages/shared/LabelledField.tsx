import type { InputHTMLAttributes, ReactNode, SelectHTMLAttributes, TextareaHTMLAttributes } from "react";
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

export function LabelledInput({ id, label, ...input }: Labelled<InputHTMLAttributes<HTMLInputElement>>) {
  return (
    <Field id={id} label={label}>
      <input id={id} data-testid={id} className={FIELD} {...input} />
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
