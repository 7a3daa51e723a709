import { useState, type ReactNode } from "react";
import { Coins, Plus, Sparkles, Target, TrendingUp, Trophy, type LucideIcon } from "lucide-react";
import { formatCount } from "../../format";
import { errorMessage, useAppStore } from "../../store";
import type { Goal } from "../../store/types";
import { useBaseCurrency } from "../shared/useBaseCurrency";
import { useFormatRefresh } from "../shared/useFormatRefresh";
import { useMaskedAmount } from "../shared/useMaskedAmount";
import { GoalCard } from "./GoalCard";
import { ContributionDialog, GoalFormDialog } from "./GoalDialogs";
import {
  NEW_GOAL_FIELDS,
  checkContribution,
  checkCreateGoal,
  checkUpdateGoal,
  editGoalFields,
  filterGoals,
  goalTiles,
  type ContributionMode,
  type GoalFields,
  type GoalFilter,
} from "./goalModel";
import { useCheckedSave } from "../shared/checkedForm";
import { FigureTiles } from "../shared/FigureTiles";
import { FilterButtons } from "../shared/FilterButtons";

type OpenDialog = { kind: "none" } | { kind: "create" } | { kind: "edit"; goal: Goal } | { kind: "contribute"; goal: Goal };

function Tile({ label, icon: Icon, figure, line, testId, children }: { label: string; icon: LucideIcon; figure: string; line?: string; testId: string; children?: ReactNode }) {
  return (
    <div className="rounded-2xl border border-zinc-800 bg-zinc-900 p-5">
      <p className="flex items-center gap-2 text-xs font-semibold text-zinc-400">
        <Icon size={14} />
        {label}
      </p>
      <p className="mt-2 whitespace-nowrap text-2xl font-black text-white" data-testid={testId}>{figure}</p>
      {children}
      {line !== undefined && <p className="mt-1 text-xs text-zinc-500" data-testid={`${testId}-line`}>{line}</p>}
    </div>
  );
}

export function GoalsPage() {
  const goals = useAppStore((s) => s.goals);
  const accounts = useAppStore((s) => s.accounts);
  const baseCurrency = useBaseCurrency();
  const figure = useMaskedAmount();
  const store = useAppStore.getState;
  useFormatRefresh();

  const [filter, setFilter] = useState<GoalFilter>("all");
  const [dialog, setDialog] = useState<OpenDialog>({ kind: "none" });
  const [fields, setFields] = useState<GoalFields>(NEW_GOAL_FIELDS);
  const [formError, setFormError] = useState<string | null>(null);
  const [mode, setMode] = useState<ContributionMode>("deposit");
  const [amount, setAmount] = useState("");
  const [note, setNote] = useState("");
  const [contributionError, setContributionError] = useState<string | null>(null);

  const tiles = goalTiles(goals);
  const shown = filterGoals(goals, filter);
  const close = () => setDialog({ kind: "none" });

  const openCreate = () => {
    setFields(NEW_GOAL_FIELDS);
    setFormError(null);
    setDialog({ kind: "create" });
  };

  const { saving, save } = useCheckedSave(() => setDialog({ kind: "none" }));

  const remove = async (goal: Goal) => {
    if (!window.confirm("Are you sure you want to delete this goal?")) return;
    try {
      await store().deleteGoal(goal.id);
    } catch (err) {
      window.alert(errorMessage(err));
    }
  };

  const filters: readonly { key: GoalFilter; label: string }[] = [
    { key: "all", label: `All (${formatCount(tiles.count)})` },
    { key: "active", label: `In Progress (${tiles.count - tiles.reached})` },
    { key: "reached", label: `Reached (${tiles.reached})` },
  ];

  return (
    <div className="space-y-6" data-testid="goals-page">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="flex items-start gap-3">
          <Target size={28} className="mt-1 text-purple-400" />
          <div>
            <h1 className="text-2xl font-black text-white">Financial Goals</h1>
            <p className="text-sm text-zinc-400">Track your savings targets, dream milestones, and watch your progress grow.</p>
          </div>
        </div>
        <button type="button" data-testid="goals-add" onClick={openCreate} className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500">
          <Plus size={16} />
          New Goal
        </button>
      </div>

      <FigureTiles basis={16}>
        <Tile label="Total Targets" icon={Target} figure={figure(tiles.totalTarget)} line={`${formatCount(tiles.count)} total goals tracked`} testId="goals-total-target" />
        <Tile label="Total Saved" icon={Coins} figure={figure(tiles.totalSaved)} line={`${figure(tiles.remaining)} remaining`} testId="goals-total-saved" />
        <Tile label="Overall Progress" icon={TrendingUp} figure={`${tiles.progress}%`} testId="goals-progress">
          <div className="mt-2 h-1.5 overflow-hidden rounded-full bg-zinc-800">
            <div className="h-full rounded-full bg-purple-500" style={{ width: `${tiles.progress}%` }} />
          </div>
        </Tile>
        <Tile label="Milestones Reached" icon={Trophy} figure={`${formatCount(tiles.reached)} / ${formatCount(tiles.count)}`} line={`${formatCount(tiles.count - tiles.reached)} active in progress`} testId="goals-reached" />
      </FigureTiles>

      <FilterButtons filters={filters} value={filter} onChange={setFilter} testIdPrefix="goals-filter" />

      {shown.length === 0 ? (
        <div className="flex flex-col items-center rounded-2xl border border-dashed border-zinc-800 bg-zinc-900 px-6 py-16 text-center" data-testid="goals-empty">
          <Sparkles size={40} className="mb-3 text-zinc-600" />
          <h2 className="text-lg font-bold text-white">No goals found</h2>
          {filter === "all" ? (
            <>
              <p className="mt-1 text-sm text-zinc-400">Create your first savings goal — whether it is an emergency fund, travel, or a gadget!</p>
              <button type="button" data-testid="goals-add-first" onClick={openCreate} className="mt-5 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500">
                Create a Goal
              </button>
            </>
          ) : (
            <p className="mt-1 text-sm text-zinc-400">No {filter} goals currently.</p>
          )}
        </div>
      ) : (
        <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3" data-testid="goals-grid">
          {shown.map((goal) => (
            <GoalCard
              key={goal.id}
              goal={goal}
              accounts={accounts}
              baseCurrency={baseCurrency}
              onEdit={() => {
                setFields(editGoalFields(goal));
                setFormError(null);
                setDialog({ kind: "edit", goal });
              }}
              onDelete={() => void remove(goal)}
              onContribute={() => {
                setMode("deposit");
                setAmount("");
                setNote("");
                setContributionError(null);
                setDialog({ kind: "contribute", goal });
              }}
            />
          ))}
        </div>
      )}

      {dialog.kind === "create" && (
        <GoalFormDialog
          mode="create" fields={fields} onFields={setFields} accounts={accounts} baseCurrency={baseCurrency} error={formError} saving={saving}
          onSubmit={() => void save(checkCreateGoal(fields), store().createGoal, setFormError)} onClose={close}
        />
      )}
      {dialog.kind === "edit" && (
        <GoalFormDialog
          mode="edit" goal={dialog.goal} fields={fields} onFields={setFields} accounts={accounts} baseCurrency={baseCurrency} error={formError} saving={saving}
          onSubmit={() => void save(checkUpdateGoal(dialog.goal, fields), (payload) => store().updateGoal(dialog.goal.id, payload), setFormError)}
          onClose={close}
        />
      )}
      {dialog.kind === "contribute" && (
        <ContributionDialog
          goal={dialog.goal} mode={mode} onMode={setMode} amount={amount} onAmount={setAmount} note={note} onNote={setNote}
          baseCurrency={baseCurrency} error={contributionError} saving={saving}
          onSubmit={() => void save(checkContribution(dialog.goal.id, mode, amount, note), store().contributeGoal, setContributionError)}
          onClose={close}
        />
      )}
    </div>
  );
}
