// Placeholder until the page itself is built.
export function BudgetsPage() {
  return <h1 className="text-2xl font-black">Budgets</h1>;
}
