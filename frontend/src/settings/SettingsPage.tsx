import { useEffect, useRef, useState } from "react";
import clsx from "clsx";
import { FORMAT_CHANGED_EVENT, getDateFormat, getNumberFormat } from "../format";
import { useAppStore } from "../store";
import { AboutCard } from "./sections/AboutCard";
import { BackupRestoreSection } from "./sections/BackupRestoreSection";
import { DangerZoneSection } from "./sections/DangerZoneSection";
import { ExchangeRatesSection } from "./sections/ExchangeRatesSection";
import { GeneralPreferencesSection } from "./sections/GeneralPreferencesSection";
import { NotificationsSection } from "./sections/NotificationsSection";
import { PaymentMethodsSection } from "./sections/PaymentMethodsSection";
import { SecuritySection } from "./sections/SecuritySection";
import { SettingsFooter } from "./sections/SettingsFooter";
import { UpdatesSection } from "./sections/UpdatesSection";
import { captionText, titleText } from "./settingsStyles";
import { SettingsTimersContext, useTimerRegistry } from "./settingsTimers";

/**
 * The settings page's frame: header, the order of the blocks (several belong to other areas), the
 * timers every block shares, and the formats re-read whenever a display preference changes.
 */
export function SettingsPage() {
  const theme = useAppStore((s) => s.theme);
  const timers = useTimerRegistry();
  const [numberFormat, setNumberFormatShown] = useState(getNumberFormat);
  const [dateFormat, setDateFormatShown] = useState(getDateFormat);

  useEffect(() => {
    const reread = () => {
      setNumberFormatShown(getNumberFormat());
      setDateFormatShown(getDateFormat());
    };
    window.addEventListener(FORMAT_CHANGED_EVENT, reread);
    return () => window.removeEventListener(FORMAT_CHANGED_EVENT, reread);
  }, []);

  // Once per mount, also under strict mode's repeated effects; nothing is awaited.
  const loaded = useRef(false);
  useEffect(() => {
    if (loaded.current) return;
    loaded.current = true;
    const store = useAppStore.getState();
    void store.loadExchangeRates();
    void store.loadBackups();
  }, []);

  return (
    <SettingsTimersContext.Provider value={timers}>
      <div className="mx-auto max-w-4xl space-y-6" data-testid="settings-page">
        <header>
          <h1 className={clsx("text-2xl font-black", titleText(theme))}>Settings</h1>
          <p className={clsx("text-sm", captionText(theme))}>
            System preferences, offline backups, multi-currency rates, and security
          </p>
        </header>
        <AboutCard />
        <UpdatesSection />
        <GeneralPreferencesSection numberFormat={numberFormat} dateFormat={dateFormat} />
        <PaymentMethodsSection />
        <BackupRestoreSection />
        <ExchangeRatesSection />
        <NotificationsSection />
        <SecuritySection />
        <DangerZoneSection />
        <SettingsFooter />
      </div>
    </SettingsTimersContext.Provider>
  );
}
