// Placeholder until the page itself is built.
export function TransactionsPage() {
  return <h1 className="text-2xl font-black">Transactions</h1>;
}
