// Placeholder slot for the page's footer line; the maintenance pages replace this file.
export function SettingsFooter() {
  return <footer className="py-4" data-testid="settings-footer" />;
}
