// How the recurring-rules page draws a rule's type and amount, why a rule is not posted, and the result of
// a processing run.
import type { RecurringRule, TransactionType } from "../../store/types";

export interface TypeLook {
  sign: string;
  /** Text and badge colours. */
  text: string;
  badge: string;
}

export function typeLook(type: TransactionType | string): TypeLook {
  if (type === "income") return { sign: "+", text: "text-emerald-400", badge: "bg-emerald-500/15 text-emerald-400" };
  if (type === "transfer") return { sign: "⇄ ", text: "text-blue-400", badge: "bg-blue-500/15 text-blue-400" };
  return { sign: "-", text: "text-red-400", badge: "bg-red-500/15 text-red-400" };
}

export function scheduleCaption(rule: RecurringRule): string {
  return `${rule.frequency} • ${rule.type}`.toUpperCase();
}

const ISSUE_TEXTS: Record<string, string> = {
  too_far_behind: "Too far behind: check the next due date",
  needs_destination: "Needs a destination account",
};

/**
 * Why processing skips the rule, as the card says it; null for a rule that is posted when due. Any issue
 * other than the two codes is the back end's own sentence for an occurrence that cannot be posted.
 */
export function issueText(rule: RecurringRule): string | null {
  const issue = rule.processing_issue;
  if (!issue) return null;
  return Object.hasOwn(ISSUE_TEXTS, issue) ? ISSUE_TEXTS[issue] : `Not posted: ${issue}`;
}

/** The banner's text after a processing run. */
export function processingMessage(posted: number, failure: string | null): string {
  if (failure !== null) return `Error: ${failure}`;
  if (posted > 0) return `Generated ${posted} due transaction(s) successfully!`;
  return "All recurring rules are up to date. No pending cycles.";
}
