import type { HTMLAttributes, ReactNode, Ref } from "react";
import clsx from "clsx";

export interface FullWindowOverlayProps extends HTMLAttributes<HTMLDivElement> {
  ref?: Ref<HTMLDivElement>;
  /** Classes of the panel, the overlay's one direct child. */
  panelClassName?: string;
  children: ReactNode;
}

/**
 * A dialog's full-window backdrop with its panel. The theme rules find dialogs by exactly this shape:
 * an element whose class starts with "fixed inset-0" and whose direct div child is the panel.
 */
export function FullWindowOverlay({ className, panelClassName, children, ...rest }: FullWindowOverlayProps) {
  return (
    <div className={clsx("fixed inset-0", className)} {...rest}>
      <div className={panelClassName}>{children}</div>
    </div>
  );
}
