// Placeholder until the page itself is built.
export function BillsPage() {
  return <h1 className="text-2xl font-black">Bills</h1>;
}
