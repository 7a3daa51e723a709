// Placeholder until the page itself is built.
export function CalculatorsPage() {
  return <h1 className="text-2xl font-black">Calculators</h1>;
}
