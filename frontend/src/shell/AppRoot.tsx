import { Suspense, useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import clsx from "clsx";
import { RefreshCw } from "lucide-react";
import { OPEN_WIZARD_EVENT, STORAGE_KEYS, writeLocalStorage } from "../format";
import { refocusTopDialog } from "../pages/shared/dialogFocus";
import { landFocus, lastFocusTrail, trailOf, type FocusTrail } from "../pages/shared/focusLanding";
import { TransactionFormModal } from "../pages/shared/TransactionFormModal";
import { anyArriving, useAppStore } from "../store";
import { mainLayoutThemeClasses } from "../styles/themeClasses";
import { CommandPalette } from "./CommandPalette";
import { takeEarlyStart } from "./earlyStart";
import { stopFontWarmUp } from "./fontWarmUp";
import { useAutoLock } from "./hooks/useAutoLock";
import { useBookWatch } from "./hooks/useBookWatch";
import { useFocusLanding } from "./hooks/useFocusLanding";
import { useKeyboardShortcuts } from "./hooks/useKeyboardShortcuts";
import { usePrivacyShield } from "./hooks/usePrivacyShield";
import { useUpdateCheck } from "./hooks/useUpdateCheck";
import { useWizardAutoOpen } from "./hooks/useWizardAutoOpen";
import { pageCollections } from "./pageCollections";
import { pageComponentFor } from "./pageModules";
import { PinLockScreen } from "./PinLockScreen";
import { PrivacyShieldOverlay } from "./PrivacyShieldOverlay";
import { QuickSetupWizard } from "./QuickSetupWizard";
import { Sidebar } from "./Sidebar";
import { SplashScreen } from "./SplashScreen";
import { StepwiseRevealContext } from "./stepwiseReveal";
import { StartupErrorScreen } from "./StartupErrorScreen";
import { UpdateBanner } from "./UpdateBanner";

function PageLoading() {
  return (
    <div className="flex items-center justify-center py-24 text-zinc-500" aria-busy="true" data-testid="page-loading">
      <RefreshCw size={24} className="animate-spin" />
    </div>
  );
}

// A page whose collections are still on their way waits, as it waits for its module. Once drawn it
// stays while they are read again (the unlock reads everything anew): an open dialog keeps its fields.
function CurrentPage({ tab }: { tab: string }) {
  const Page = pageComponentFor(tab);
  const waiting = useAppStore(anyArriving(pageCollections(tab)));
  const [drawnTab, setDrawnTab] = useState<string | null>(null);
  if (!waiting && drawnTab !== tab) setDrawnTab(tab);
  if (!Page) return null;
  return waiting && drawnTab !== tab ? <PageLoading /> : <Page />;
}

/**
 * The top of the interface: starts the store, picks the screen, and owns the global timers and
 * listeners (update check, auto-lock, privacy shield, shortcuts, first-use wizard).
 */
export function AppRoot() {
  const isLoading = useAppStore((s) => s.isLoading);
  const startupError = useAppStore((s) => s.startupError);
  const isUnlocked = useAppStore((s) => s.isUnlocked);
  const hasPin = useAppStore((s) => s.settings?.has_pin === true);
  const accountCount = useAppStore((s) => s.accounts.length);
  const activeTab = useAppStore((s) => s.activeTab);
  const theme = useAppStore((s) => s.theme);
  const initApp = useAppStore((s) => s.initApp);
  const lockApp = useAppStore((s) => s.lockApp);
  const checkBookChanges = useAppStore((s) => s.checkBookChanges);
  const checkForAppUpdate = useAppStore((s) => s.checkForAppUpdate);
  const loadTransactions = useAppStore((s) => s.loadTransactions);
  const loadMonthSummary = useAppStore((s) => s.loadMonthSummary);
  const loadAccounts = useAppStore((s) => s.loadAccounts);
  const loadNetWorthSummary = useAppStore((s) => s.loadNetWorthSummary);

  const [transactionFormOpen, setTransactionFormOpen] = useState(false);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [wizardOpen, setWizardOpen] = useState(false);
  const [shieldShown, setShieldShown] = useState(false);

  // The first page after the splash may draw itself in steps (stepwiseReveal.ts); it asks once. The first
  // page after the page loads counts so too: on a busy machine the start-up can be through before React
  // has committed the splash at all.
  const splashShown = useRef(true);
  useEffect(() => {
    if (isLoading) splashShown.current = true;
  }, [isLoading]);
  const takeStepwiseReveal = useCallback(() => {
    const first = splashShown.current;
    splashShown.current = false;
    return first;
  }, []);

  // Once per page load, also under strict mode's repeated effects: by the main module as it runs, or
  // else as the splash is committed, so that the first call to the back end is on its way while the
  // splash is painted.
  const started = useRef(false);
  useLayoutEffect(() => {
    if (started.current) return;
    started.current = true;
    if (takeEarlyStart()) return;
    void initApp();
  }, [initApp]);

  // The main module starts the font look-ups and the splash ends them; when the start-up is through before
  // the splash was ever committed, they end with whatever screen comes first instead, or they would go on
  // forcing layouts between the first screen's steps.
  useLayoutEffect(() => {
    if (!isLoading) stopFontWarmUp();
  }, [isLoading]);

  // Whether the page area is committed, for the start-up's list read (store/firstScreenGate.ts).
  const mainLayout = startupError === null && !isLoading && isUnlocked;
  useEffect(() => {
    useAppStore.getState().setMainLayoutShown(mainLayout);
  }, [mainLayout]);

  // The main layout, once shown, stays mounted under the lock screen, hidden and inert: nothing of it is
  // drawn, read out or reached by the keyboard or the pointer, and after the PIN an open dialog is back
  // with what was typed (held in this page's memory only). The transaction form and the palette close on
  // every lock, whichever way it came (the store locks by itself too, after a restored book with a PIN).
  // A new start-up (a wipe) builds the layout afresh.
  const [layoutKept, setLayoutKept] = useState(false);
  const layoutAllowed = startupError === null && !isLoading;
  if (layoutAllowed && isUnlocked && !layoutKept) setLayoutKept(true);
  if (!layoutAllowed && layoutKept) setLayoutKept(false);
  const [seenUnlocked, setSeenUnlocked] = useState(isUnlocked);
  if (seenUnlocked !== isUnlocked) {
    setSeenUnlocked(isUnlocked);
    if (!isUnlocked) {
      setTransactionFormOpen(false);
      setPaletteOpen(false);
    }
  }

  // The focus leaves the hidden layout at the lock and comes back to where it was at the unlock: the top
  // dialog's field, else the control that had it, else the nearest place still shown.
  const layoutRef = useRef<HTMLDivElement>(null);
  const focusAtLock = useRef<FocusTrail | null>(null);
  useLayoutEffect(() => {
    const layout = layoutRef.current;
    if (!layout) return;
    if (!isUnlocked) {
      const active = document.activeElement;
      const trail = layout.contains(active) ? trailOf(active) : lastFocusTrail();
      focusAtLock.current = trail[0] && layout.contains(trail[0]) ? trail : [];
      if (active instanceof HTMLElement && layout.contains(active)) active.blur();
      return;
    }
    const trail = focusAtLock.current;
    focusAtLock.current = null;
    if (trail === null || refocusTopDialog() || trail.length === 0) return;
    landFocus(trail);
  }, [isUnlocked]);
  useFocusLanding();

  const lockNow = useCallback(() => {
    setTransactionFormOpen(false);
    setPaletteOpen(false);
    lockApp();
  }, [lockApp]);

  const openWizard = useCallback(() => setWizardOpen(true), []);

  useEffect(() => {
    window.addEventListener(OPEN_WIZARD_EVENT, openWizard);
    return () => window.removeEventListener(OPEN_WIZARD_EVENT, openWizard);
  }, [openWizard]);

  useUpdateCheck(isUnlocked, checkForAppUpdate);
  useBookWatch(startupError === null && !isLoading, checkBookChanges);
  useAutoLock(isUnlocked && hasPin, lockNow);
  usePrivacyShield(isUnlocked, setShieldShown);
  useWizardAutoOpen(isLoading, isUnlocked, accountCount, openWizard);
  useKeyboardShortcuts(
    { wizardOpen, hasPin },
    {
      lock: lockNow,
      togglePalette: () => setPaletteOpen((open) => !open),
      openTransactionForm: () => setTransactionFormOpen(true),
      closeOverlays: () => {
        setPaletteOpen(false);
        setTransactionFormOpen(false);
      },
    },
  );

  const closeWizard = () => {
    setWizardOpen(false);
    setTransactionFormOpen(false);
    setPaletteOpen(false);
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
  };

  const completeWizard = () => {
    closeWizard();
    writeLocalStorage(STORAGE_KEYS.wizardCompleted, "true");
  };

  const reloadAfterTransactionSaved = async () => {
    await Promise.all([loadTransactions(), loadMonthSummary(), loadAccounts(false), loadNetWorthSummary()]);
  };

  if (startupError !== null) return <StartupErrorScreen error={startupError} />;
  if (isLoading) return <SplashScreen />;
  if (!layoutKept) return <PinLockScreen />;

  const locked = !isUnlocked;
  return (
    <>
      {locked && <PinLockScreen />}
      <div
        ref={layoutRef}
        hidden={locked}
        inert={locked}
        style={locked ? { display: "none" } : undefined}
        className={clsx("flex h-screen w-full overflow-hidden transition-colors duration-200", mainLayoutThemeClasses(theme))}
      >
        <Sidebar
          onOpenQuickTransaction={() => setTransactionFormOpen(true)}
          onOpenCommandPalette={() => setPaletteOpen(true)}
        />
        <main className="custom-scrollbar h-full max-w-7xl flex-1 overflow-y-auto p-6 lg:p-8">
          <UpdateBanner />
          <Suspense fallback={<PageLoading />}>
            <StepwiseRevealContext.Provider value={takeStepwiseReveal}>
              <CurrentPage tab={activeTab} />
            </StepwiseRevealContext.Provider>
          </Suspense>
        </main>
        <TransactionFormModal
          isOpen={transactionFormOpen}
          onClose={() => setTransactionFormOpen(false)}
          onSaved={reloadAfterTransactionSaved}
        />
        <CommandPalette
          isOpen={paletteOpen}
          onClose={() => setPaletteOpen(false)}
          onOpenNewTransaction={() => setTransactionFormOpen(true)}
        />
        <QuickSetupWizard isOpen={wizardOpen} onClose={closeWizard} onCompleted={completeWizard} />
        {shieldShown && <PrivacyShieldOverlay />}
      </div>
    </>
  );
}
