import { useState, type ReactNode } from "react";
import { FIELD, LABEL } from "../shared/formStyles";
import { fieldText, typedValue, type NumberLimits, type SliderRange } from "./calculatorModel";

interface NumberSliderProps {
  id: string;
  label: ReactNode;
  /** Shown beside the label: the value as the user reads it. */
  shown: ReactNode;
  value: number;
  onChange: (value: number) => void;
  field: NumberLimits;
  slider: SliderRange;
  placeholder?: string;
  /** Beside the label's figure, e.g. a unit switch. */
  extra?: ReactNode;
}

/**
 * One calculator input: a number field whose typed value is used within its limits (the field keeps
 * the text until it is left, then shows the value used), and a slider over its own range.
 */
export function NumberSlider({ id, label, shown, value, onChange, field, slider, placeholder, extra }: NumberSliderProps) {
  const [typing, setTyping] = useState<string | null>(null);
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
        id={id} type="number" data-testid={id} min={field.min} max={field.max} step={field.step} placeholder={placeholder}
        value={fieldText(typing, value, field)} className={FIELD}
        onChange={(event) => {
          setTyping(event.target.value);
          onChange(typedValue(event.target.value, field));
        }}
        onBlur={() => setTyping(null)}
      />
      <input
        type="range" aria-label={typeof label === "string" ? label : id} data-testid={`${id}-slider`}
        min={slider.min} max={slider.max} step={slider.step} value={value}
        onChange={(event) => onChange(Number(event.target.value))} className="mt-2 w-full accent-purple-500"
      />
    </div>
  );
}
