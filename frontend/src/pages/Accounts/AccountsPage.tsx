// Placeholder until the page itself is built.
export function AccountsPage() {
  return <h1 className="text-2xl font-black">Accounts</h1>;
}
