// Test helper: puts the one application store into a known state, with the start-up actions that a
// test does not care about replaced by inert stubs. Every page and shell test starts from here.
import { vi } from "vitest";
import { useAppStore, type AppSettings, type AppStore } from "../store";
import { TEST_SETTINGS } from "./fakeBridge";
import { forgetTransactionLists } from "../store/transactionChanges";

export function settingsWith(overrides: Partial<AppSettings>): AppSettings {
  return { ...TEST_SETTINGS, ...overrides };
}

export function resetStore(overrides: Partial<AppStore> = {}): void {
  useAppStore.setState(useAppStore.getInitialState(), true);
  forgetTransactionLists(useAppStore.session.list);
  useAppStore.setState({
    initApp: vi.fn(async () => {}),
    checkForAppUpdate: vi.fn(async () => {}),
    loadAllCollections: vi.fn(async () => {}),
    setTheme: vi.fn(async () => {}),
    ...overrides,
  });
}
