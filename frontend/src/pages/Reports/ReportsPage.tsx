// Placeholder until the page itself is built.
export function ReportsPage() {
  return <h1 className="text-2xl font-black">Reports</h1>;
}
