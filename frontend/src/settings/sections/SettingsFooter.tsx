export function SettingsFooter() {
  return (
    <footer className="py-4 text-center text-xs text-zinc-500" data-testid="settings-footer">
      Proudly made with <span className="font-bold text-sky-400">Arch Linux</span> • 100% Offline &amp; Private
    </footer>
  );
}
