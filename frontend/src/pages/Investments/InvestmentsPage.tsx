// Placeholder until the page itself is built.
export function InvestmentsPage() {
  return <h1 className="text-2xl font-black">Investments</h1>;
}
