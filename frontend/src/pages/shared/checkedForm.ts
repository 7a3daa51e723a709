// A form's checked values: the payload to send, or the text that says why it cannot be sent yet.
import { useState } from "react";
import { errorMessage } from "../../store";

export type Checked<P> = { error: string } | { payload: P };

/**
 * Sends a checked form once at a time: a refusal of the check or of the back end is shown through
 * `setError` and leaves the dialog open with the user's values; a success calls `onSaved`.
 */
export function useCheckedSave(onSaved: () => void) {
  const [saving, setSaving] = useState(false);
  const save = async <P,>(
    checked: Checked<P>,
    send: (payload: P) => Promise<unknown>,
    setError: (message: string | null) => void,
  ) => {
    if (saving) return;
    setError(null);
    if ("error" in checked) {
      setError(checked.error);
      return;
    }
    setSaving(true);
    try {
      await send(checked.payload);
      onSaved();
    } catch (err) {
      setError(errorMessage(err));
    } finally {
      setSaving(false);
    }
  };
  return { saving, save };
}
