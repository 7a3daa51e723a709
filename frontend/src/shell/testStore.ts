// Test helper: puts the one application store into a known state, with the back-end actions that a
// test does not care about replaced by inert stubs.
import { vi } from "vitest";
import { useAppStore, type AppSettings, type AppStore } from "../store";

export const SETTINGS: AppSettings = {
  id: 1,
  base_currency: "INR",
  has_pin: false,
  theme: "dark",
  last_backup_at: null,
  last_networth_snapshot_at: null,
  notify_os: true,
  notify_advance_days: 1,
  last_notification_check_at: null,
};

export function settingsWith(overrides: Partial<AppSettings>): AppSettings {
  return { ...SETTINGS, ...overrides };
}

export function resetStore(overrides: Partial<AppStore> = {}): void {
  useAppStore.setState(useAppStore.getInitialState(), true);
  useAppStore.setState({
    initApp: vi.fn(async () => {}),
    checkForAppUpdate: vi.fn(async () => {}),
    loadAllCollections: vi.fn(async () => {}),
    setTheme: vi.fn(async () => {}),
    ...overrides,
  });
}
