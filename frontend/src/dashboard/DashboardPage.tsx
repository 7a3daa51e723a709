// Placeholder until the page itself is built.
export function DashboardPage() {
  return <h1 className="text-2xl font-black">Dashboard</h1>;
}
