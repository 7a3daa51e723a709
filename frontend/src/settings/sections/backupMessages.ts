// The texts the backup section and the danger zone show after their actions.

export const RESET_PHRASE = "RESET ALL DATA";

export const RESTORE_SUCCESS_MESSAGE =
  "Database restored successfully from backup!\n\nA safety copy of your previous data was saved in the backups list (tavrine_pre_restore_…).";

/**
 * The alert of a failed restore. The back end's recovery messages already lead with "Restore
 * failed", so they are shown as they are rather than under a second lead-in.
 */
export function restoreFailureMessage(message: string): string {
  return message.startsWith("Restore failed") ? message : `Restore failed: ${message}`;
}
