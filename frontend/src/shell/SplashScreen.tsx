import { useEffect } from "react";
import { Coins, RefreshCw } from "lucide-react";
import { startFontWarmUp, stopFontWarmUp } from "./fontWarmUp";

export function SplashScreen() {
  // While the back end is read, the first screen's fonts are looked up (see fontWarmUp.ts); the main
  // module starts it, the splash ends it.
  useEffect(() => {
    startFontWarmUp();
    return stopFontWarmUp;
  }, []);

  return (
    <div className="flex h-screen w-screen select-none flex-col items-center justify-center gap-4 bg-zinc-950 text-zinc-100">
      <div className="flex h-14 w-14 items-center justify-center rounded-lg bg-purple-600/20 text-purple-400">
        <Coins size={28} />
      </div>
      <RefreshCw size={22} className="animate-spin text-purple-400" />
      <p className="text-sm text-zinc-400">Starting Tavrine...</p>
    </div>
  );
}
