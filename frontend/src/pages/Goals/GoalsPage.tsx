// Placeholder until the page itself is built.
export function GoalsPage() {
  return <h1 className="text-2xl font-black">Financial Goals</h1>;
}
