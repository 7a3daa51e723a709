import { useState, type ReactNode } from "react";
import { unreadableNumberMessage } from "../../format";
import { FIELD, LABEL } from "../shared/formStyles";
import { fieldText, typedValue, type NumberLimits, type SliderRange } from "./calculatorModel";

interface NumberSliderProps {
  id: string;
  label: ReactNode;
  /** Shown beside the label: the value as the user reads it. */
  shown: ReactNode;
  value: number;
  onChange: (value: number) => void;
  /** Told whether the field's text can be read as a number; while it cannot, `value` is stale. */
  onReadable: (readable: boolean) => void;
  field: NumberLimits;
  slider: SliderRange;
  placeholder?: string;
  /** Beside the label's figure, e.g. a unit switch. */
  extra?: ReactNode;
}

/**
 * One calculator input: a number field whose typed value is used within its limits (the field keeps
 * the text until it is left, then shows the value used), and a slider over its own range. The field is
 * a text field so that figures grouped as the program shows them ("3,00,000") can be typed; text that is
 * no number is kept, marked and reported, never replaced by one.
 */
export function NumberSlider({ id, label, shown, value, onChange, onReadable, field, slider, placeholder, extra }: NumberSliderProps) {
  const [typing, setTyping] = useState<string | null>(null);
  const unreadable = typing !== null && typedValue(typing, field) === null;
  return (
    <div>
      <div className="mb-1 flex items-center justify-between gap-2">
        <label htmlFor={id} className={LABEL}>{label}</label>
        <div className="flex items-center gap-2 text-xs font-bold text-purple-300">
          {extra}
          <span data-testid={`${id}-shown`}>{shown}</span>
        </div>
      </div>
      <input
        id={id} type="text" inputMode="decimal" data-testid={id} placeholder={placeholder} autoComplete="off"
        aria-invalid={unreadable} aria-describedby={unreadable ? `${id}-error` : undefined}
        value={fieldText(typing, value, field)} className={FIELD}
        onChange={(event) => {
          const text = event.target.value;
          const typed = typedValue(text, field);
          setTyping(text);
          onReadable(typed !== null);
          if (typed !== null) onChange(typed);
        }}
        onBlur={() => {
          if (!unreadable) setTyping(null);
        }}
      />
      {unreadable && (
        <p id={`${id}-error`} role="alert" className="mt-1 text-xs font-semibold text-rose-400" data-testid={`${id}-error`}>
          {unreadableNumberMessage(typing)}
        </p>
      )}
      <input
        type="range" aria-label={typeof label === "string" ? label : id} data-testid={`${id}-slider`}
        min={slider.min} max={slider.max} step={slider.step} value={value}
        onChange={(event) => {
          setTyping(null);
          onReadable(true);
          onChange(Number(event.target.value));
        }}
        className="mt-2 w-full accent-purple-500"
      />
    </div>
  );
}

/** In place of a calculator's figures while one of its fields holds text that is no number. */
export function UnreadableNotice() {
  return (
    <div className="rounded-2xl border border-rose-500/40 bg-rose-500/10 p-5 text-sm font-semibold text-rose-300" role="status" data-testid="calc-unreadable">
      No figures until every field holds a number.
    </div>
  );
}
