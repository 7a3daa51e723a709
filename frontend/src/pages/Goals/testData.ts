// Records for the page tests of this folder.
import type { Goal } from "../../store/types";

export function makeGoal(id: number, patch: Partial<Goal> = {}): Goal {
  return {
    id, name: `Goal ${id}`, target_amount: 1000, current_amount: 0, target_date: null, account_id: null, color: "#10b981",
    icon: "target", note: null, is_reached: 0, created_at: "2026-01-01 00:00:00", percentage: 0, remaining_amount: 1000, ...patch,
  };
}
