import clsx from "clsx";
import { LABEL } from "./formStyles";

/** "border": the chosen swatch gets a white border; "ring": it grows and gets a white ring. */
export type SwatchLook = "border" | "ring";

interface ColorSwatchPickerProps {
  /** Shown above the swatches and naming their group. */
  label: string;
  swatches: readonly string[];
  value: string;
  onPick: (swatch: string) => void;
  /** Each swatch's test id is this prefix, "-color-" and the hex digits. */
  testIdPrefix: string;
  look: SwatchLook;
}

function swatchClass(look: SwatchLook, chosen: boolean) {
  return look === "border"
    ? clsx("h-8 w-8 rounded-full border-2 transition-transform", chosen ? "scale-110 border-white" : "border-transparent")
    : clsx("rounded-full transition-transform", chosen ? "h-8 w-8 scale-110 ring-2 ring-white" : "h-7 w-7");
}

/** A row of round colour buttons; the one matching `value` is marked as pressed. */
export function ColorSwatchPicker({ label, swatches, value, onPick, testIdPrefix, look }: ColorSwatchPickerProps) {
  return (
    <div>
      <span className={LABEL}>{label}</span>
      <div className="flex flex-wrap gap-2" role="group" aria-label={label}>
        {swatches.map((swatch) => {
          const chosen = value === swatch;
          return (
            <button
              key={swatch}
              type="button"
              title={swatch}
              aria-label={`Color ${swatch}`}
              aria-pressed={chosen}
              data-testid={`${testIdPrefix}-color-${swatch.slice(1)}`}
              onClick={() => onPick(swatch)}
              className={swatchClass(look, chosen)}
              style={{ backgroundColor: swatch }}
            />
          );
        })}
      </div>
    </div>
  );
}
