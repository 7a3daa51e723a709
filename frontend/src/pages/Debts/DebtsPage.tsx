// Placeholder until the page itself is built.
export function DebtsPage() {
  return <h1 className="text-2xl font-black">Debts &amp; Loans</h1>;
}
