// The script the desktop layer injects (vite.bridge.config.ts builds it). It fills in the texts in
// at-signs before it does (src/platform/bridge.cpp).
import { installBridge, type BridgeWindow } from "./bridge";

installBridge(window as unknown as BridgeWindow, {
  secret: "@SECRET@",
  scheme: "@SCHEME@",
  host: "@HOST@",
  handler: "@HANDLER@",
  replyPath: "@REPLIES@",
});
