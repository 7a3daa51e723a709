import { useState } from "react";
import { Loader2, Play, Plus, Repeat } from "lucide-react";
import { errorMessage, useAppStore } from "../../store";
import type { RecurringRule } from "../../store/types";
import { useFormatRefresh } from "../shared/useFormatRefresh";
import { RecurringRuleCard } from "./RecurringRuleCard";
import { RecurringRuleFormModal } from "./RecurringRuleFormModal";
import { ruleCurrency } from "../../store/billCurrency";
import { processingMessage } from "./ruleCardModel";
import { useBaseCurrency } from "../shared/useBaseCurrency";

type FormState = { open: false } | { open: true; rule: RecurringRule | null };

export function RecurringRulesPage() {
  const rules = useAppStore((s) => s.recurringRules);
  const accounts = useAppStore((s) => s.accounts);
  const baseCurrency = useBaseCurrency();
  const deleteRecurringRule = useAppStore((s) => s.deleteRecurringRule);
  const processRecurringRules = useAppStore((s) => s.processRecurringRules);
  useFormatRefresh();

  const [form, setForm] = useState<FormState>({ open: false });
  const [processing, setProcessing] = useState(false);
  const [message, setMessage] = useState<string | null>(null);

  const openNew = () => setForm({ open: true, rule: null });

  const processNow = async () => {
    setProcessing(true);
    setMessage(null);
    let failure: string | null = null;
    const posted = await processRecurringRules({ onFailure: (text) => (failure = text) });
    setMessage(processingMessage(posted, failure));
    setProcessing(false);
  };

  const remove = async (rule: RecurringRule) => {
    if (!window.confirm(`Delete recurring rule "${rule.name}"?`)) return;
    try {
      await deleteRecurringRule(rule.id);
    } catch (err) {
      window.alert(errorMessage(err));
    }
  };

  return (
    <div className="space-y-6" data-testid="recurring-page">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-black text-white">Recurring Rules</h1>
          <p className="text-sm text-zinc-400">Automated recurring entries for rent, salary, subscriptions, and regular transfers</p>
        </div>
        <div className="flex items-center gap-2">
          <button
            type="button"
            disabled={processing}
            data-testid="rules-process"
            onClick={() => void processNow()}
            className="flex items-center gap-2 rounded-lg border border-zinc-700 px-4 py-2 text-sm font-bold text-zinc-200 hover:bg-zinc-800 disabled:opacity-50"
          >
            {processing ? <Loader2 size={16} className="animate-spin" /> : <Play size={16} />}
            Process Due Now
          </button>
          <button
            type="button"
            data-testid="rules-add"
            onClick={openNew}
            className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
          >
            <Plus size={16} />
            Add Recurring Rule
          </button>
        </div>
      </div>

      {message !== null && (
        // Not "rounded-xl", which the theme layer repaints: the banner stays green for every message.
        <div className="flex items-center justify-between gap-4 rounded-[0.75rem] border border-emerald-500/30 bg-emerald-500/10 px-4 py-3 text-sm text-emerald-300" data-testid="rules-result">
          <span data-testid="rules-result-text">{message}</span>
          <button type="button" data-testid="rules-result-dismiss" onClick={() => setMessage(null)} className="text-xs font-bold hover:text-emerald-100">
            Dismiss
          </button>
        </div>
      )}

      {rules.length === 0 ? (
        <div className="flex flex-col items-center rounded-2xl border border-dashed border-zinc-800 bg-zinc-900 px-6 py-16 text-center" data-testid="rules-empty">
          <Repeat size={40} className="mb-3 text-zinc-600" />
          <h2 className="text-lg font-bold text-white">No recurring rules configured</h2>
          <p className="mt-1 text-sm text-zinc-400">
            Set up recurring rules for predictable income and expenses so they generate automatically on schedule.
          </p>
          <button
            type="button"
            data-testid="rules-create-first"
            onClick={openNew}
            className="mt-5 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
          >
            Create First Rule
          </button>
        </div>
      ) : (
        <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3" data-testid="rules-grid">
          {rules.map((rule) => (
            <RecurringRuleCard
              key={rule.id}
              rule={rule}
              currency={ruleCurrency(rule, accounts, baseCurrency)}
              onEdit={() => setForm({ open: true, rule })}
              onDelete={() => void remove(rule)}
            />
          ))}
        </div>
      )}

      <RecurringRuleFormModal isOpen={form.open} initialRule={form.open ? form.rule : null} onClose={() => setForm({ open: false })} />
    </div>
  );
}
