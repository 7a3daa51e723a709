import { useEffect } from "react";
import { keepFocusLanding } from "../../pages/shared/focusLanding";

/** For the root's whole life: a focus whose control goes away lands on the nearest place still shown. */
export function useFocusLanding(): void {
  useEffect(() => keepFocusLanding(), []);
}
