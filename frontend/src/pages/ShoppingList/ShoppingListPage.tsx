// Placeholder until the page itself is built.
export function ShoppingListPage() {
  return <h1 className="text-2xl font-black">Shopping List</h1>;
}
