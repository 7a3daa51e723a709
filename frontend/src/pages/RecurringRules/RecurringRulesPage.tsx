// Placeholder until the page itself is built.
export function RecurringRulesPage() {
  return <h1 className="text-2xl font-black">Recurring Rules</h1>;
}
