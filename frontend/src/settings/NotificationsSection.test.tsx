import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { useAppStore } from "../store";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../test/fakeBridge";
import { NotificationsSection } from "./sections/NotificationsSection";
import { SettingsTimersContext, useTimerRegistry } from "./settingsTimers";


function WithTimers({ children }: { children: ReactNode }) {
  return <SettingsTimersContext.Provider value={useTimerRegistry()}>{children}</SettingsTimersContext.Provider>;
}

let bridge: FakeBridge;
const settle = () => act(() => flush());

function show(handlers: Record<string, unknown> = {}) {
  bridge = installFakeBridge(handlers);
  return render(
    <WithTimers>
      <NotificationsSection />
    </WithTimers>,
  );
}

beforeEach(() => {
  localStorage.clear();
  useAppStore.setState(useAppStore.getInitialState(), true);
  useAppStore.setState({ settings: TEST_SETTINGS, billReminders: [] });
});
afterEach(() => {
  removeFakeBridge();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the notification settings", () => {
  it("change nothing in the store until saved, then show 0 days as stored and re-check the reminders", async () => {
    const saved = { ...TEST_SETTINGS, notify_os: false, notify_advance_days: 0 };
    show({ update_notification_settings: saved, check_and_send_due_reminders: [{ bill_id: 3 }] });
    fireEvent.click(screen.getByTestId("notifications-switch"));
    fireEvent.change(screen.getByTestId("notifications-advance"), { target: { value: "0" } });
    expect(useAppStore.getState().settings).toEqual(TEST_SETTINGS);

    fireEvent.click(screen.getByTestId("notifications-save"));
    await settle();
    expect(bridge.calls[0]).toEqual({
      cmd: "update_notification_settings", args: { payload: { notify_os: false, notify_advance_days: 0 } },
    });
    expect(useAppStore.getState()).toMatchObject({ settings: saved, billReminders: [{ bill_id: 3 }] });
    expect(screen.getByTestId("notifications-advance")).toHaveValue("0");
    expect(screen.getByRole("option", { name: "On due date only" })).toHaveProperty("selected", true);
    expect(screen.getByTestId("notifications-switch")).not.toBeChecked();
    expect(screen.getByTestId("notifications-message")).toHaveTextContent("Notification preferences saved successfully!");
  });

  it("follow the stored record when it changes, and keep a refusal's text", async () => {
    show({
      update_notification_settings: () => {
        throw "Failed to update notification settings: database is locked";
      },
    });
    act(() => useAppStore.setState({ settings: { ...TEST_SETTINGS, notify_advance_days: 7 } }));
    expect(screen.getByTestId("notifications-advance")).toHaveValue("7");
    fireEvent.click(screen.getByTestId("notifications-save"));
    await settle();
    const message = screen.getByTestId("notifications-message");
    expect(message).toHaveAttribute("data-kind", "error");
    expect(message).toHaveTextContent("Failed to update notification settings: database is locked");
    expect(useAppStore.getState().settings?.notify_advance_days).toBe(7);
  });

  it("send the test notification, whatever the switch, and clear the success after 4 seconds", async () => {
    vi.useFakeTimers();
    vi.spyOn(console, "error").mockImplementation(() => {});
    show({
      send_os_desktop_notification: () => {
        throw "notify-send is not installed";
      },
    });
    fireEvent.click(screen.getByTestId("notifications-switch"));
    fireEvent.click(screen.getByTestId("notifications-test"));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(bridge.calls[0]).toEqual({
      cmd: "send_os_desktop_notification",
      args: { title: "Tavrine Bill Reminder", body: "🔔 1-Day Advance Notice: Electricity bill (₹2,500.00) is due tomorrow!" },
    });
    // The store action never fails: the success message follows every test.
    expect(screen.getByTestId("notifications-message")).toHaveTextContent(
      "Desktop notification sent! Check your notification tray / top bar.",
    );
    await act(async () => {
      await vi.advanceTimersByTimeAsync(3999);
    });
    expect(screen.getByTestId("notifications-message")).toBeInTheDocument();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(screen.queryByTestId("notifications-message")).toBeNull();
  });
});
