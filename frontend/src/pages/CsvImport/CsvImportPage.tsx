// Placeholder until the page itself is built.
export function CsvImportPage() {
  return <h1 className="text-2xl font-black">CSV Import</h1>;
}
