// What the Goals page works out from the store's goals, and its three dialogs' fields, checks and
// payloads.
import { dateProblem, parseLocalDate } from "../../format";
import type { ContributeGoalPayload, CreateGoalPayload, Goal, Id, UpdateGoalPayload } from "../../store/types";
import type { Checked } from "../shared/checkedForm";

/** The swatches both goal dialogs offer; the first is the page's own default colour. */
export const GOAL_COLORS: readonly { label: string; value: string }[] = [
  { label: "Purple", value: "#9333ea" },
  { label: "Emerald", value: "#10b981" },
  { label: "Blue", value: "#3b82f6" },
  { label: "Rose", value: "#f43f5e" },
  { label: "Amber", value: "#f59e0b" },
  { label: "Cyan", value: "#06b6d4" },
];

export const DEFAULT_GOAL_COLOR = "#9333ea";

export function isAchieved(goal: Goal): boolean {
  return goal.is_reached === 1 || goal.percentage >= 100;
}

export interface GoalTiles {
  totalTarget: number;
  totalSaved: number;
  remaining: number;
  progress: number;
  reached: number;
  count: number;
}

/** Over all goals: a goal saved beyond its target makes up for the others' shortfall. */
export function goalTiles(goals: readonly Goal[]): GoalTiles {
  const totalTarget = goals.reduce((sum, goal) => sum + (Number(goal.target_amount) || 0), 0);
  const totalSaved = goals.reduce((sum, goal) => sum + (Number(goal.current_amount) || 0), 0);
  return {
    totalTarget,
    totalSaved,
    remaining: Math.max(0, totalTarget - totalSaved),
    progress: totalTarget > 0 ? Math.min(100, Math.round((totalSaved / totalTarget) * 100)) : 0,
    reached: goals.filter((goal) => goal.is_reached === 1).length,
    count: goals.length,
  };
}

export type GoalFilter = "all" | "active" | "reached";

export function filterGoals(goals: readonly Goal[], filter: GoalFilter): Goal[] {
  if (filter === "active") return goals.filter((goal) => goal.is_reached === 0);
  if (filter === "reached") return goals.filter((goal) => goal.is_reached === 1);
  return [...goals];
}

const DAY_MS = 86_400_000;
const DAYS_PER_MONTH = 30.44;

export type TargetDateFigures = { reached: true } | { reached: false; daysLeft: number; monthly: number };

/** Days to the start of the target date, and what must be saved a month to get there. */
export function targetDateFigures(goal: Goal, now: Date = new Date()): TargetDateFigures | null {
  if (!goal.target_date) return null;
  const daysLeft = Math.ceil((parseLocalDate(goal.target_date).getTime() - now.getTime()) / DAY_MS);
  if (!(daysLeft > 0)) return { reached: true };
  const remaining = Math.max(0, goal.target_amount - goal.current_amount);
  return { reached: false, daysLeft, monthly: Math.round(remaining / (daysLeft / DAYS_PER_MONTH)) };
}

// ---- dialogs ---------------------------------------------------------------------------------------


export type { Checked };

export interface GoalFields {
  name: string;
  target: string;
  saved: string;
  targetDate: string;
  /** Account id as text; empty for none. */
  accountId: string;
  color: string;
  notes: string;
  /** Edit only. */
  isReached: number;
}

export const NEW_GOAL_FIELDS: GoalFields = {
  name: "", target: "", saved: "", targetDate: "", accountId: "", color: DEFAULT_GOAL_COLOR, notes: "", isReached: 0,
};

export function editGoalFields(goal: Goal): GoalFields {
  return {
    name: goal.name,
    target: String(goal.target_amount),
    saved: String(goal.current_amount),
    targetDate: goal.target_date ?? "",
    accountId: goal.account_id === null ? "" : String(goal.account_id),
    color: goal.color || DEFAULT_GOAL_COLOR,
    notes: goal.note ?? "",
    isReached: goal.is_reached,
  };
}

/** Empty text is not a number here, unlike a plain Number(). */
const readNumber = (text: string) => (text.trim() === "" ? Number.NaN : Number(text));

function checkCommon(fields: GoalFields): { error: string } | { name: string; target: number } {
  const name = fields.name.trim();
  if (!name) return { error: "Goal name is required." };
  const target = readNumber(fields.target);
  if (!(target > 0)) return { error: "Target amount must be greater than 0." };
  const date = dateProblem(fields.targetDate, "Target date");
  if (date) return { error: `${date}.` };
  return { name, target };
}

export function checkCreateGoal(fields: GoalFields): Checked<CreateGoalPayload> {
  const common = checkCommon(fields);
  if ("error" in common) return common;
  const saved = readNumber(fields.saved);
  return {
    payload: {
      name: common.name,
      target_amount: common.target,
      current_amount: saved > 0 ? saved : 0,
      target_date: fields.targetDate || null,
      account_id: fields.accountId === "" ? null : Number(fields.accountId),
      color: fields.color,
      icon: "target",
      note: fields.notes.trim() || null,
    },
  };
}

/** The account chosen at creation stays; an edit cannot change it. */
export function checkUpdateGoal(goal: Goal, fields: GoalFields): Checked<UpdateGoalPayload> {
  const common = checkCommon(fields);
  if ("error" in common) return common;
  const saved = readNumber(fields.saved);
  return {
    payload: {
      name: common.name,
      target_amount: common.target,
      current_amount: Number.isNaN(saved) ? 0 : saved,
      target_date: fields.targetDate || null,
      account_id: goal.account_id ?? null,
      color: fields.color,
      icon: goal.icon || "target",
      note: fields.notes.trim() || null,
      is_reached: fields.isReached,
    },
  };
}

export type ContributionMode = "deposit" | "withdraw";

export function checkContribution(goalId: Id, mode: ContributionMode, amountText: string, note: string): Checked<ContributeGoalPayload> {
  const amount = readNumber(amountText);
  if (!(amount > 0)) return { error: "Please enter a valid amount." };
  const deposit = mode === "deposit";
  return {
    payload: { goal_id: goalId, amount: deposit ? amount : -amount, note: note.trim() || (deposit ? "Deposit" : "Withdrawal") },
  };
}
