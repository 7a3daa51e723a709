// Placeholder until the page itself is built.
export function WarrantiesPage() {
  return <h1 className="text-2xl font-black">Warranties</h1>;
}
