// Placeholder until the page itself is built.
export function CategoriesPage() {
  return <h1 className="text-2xl font-black">Categories</h1>;
}
