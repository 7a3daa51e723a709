// Placeholder until the page itself is built.
export function SettingsPage() {
  return <h1 className="text-2xl font-black">Settings</h1>;
}
