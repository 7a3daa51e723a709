import { useEffect, useState } from "react";

// Placeholder root: proves the bridge answers until the real shell replaces it.
export default function App() {
  const [status, setStatus] = useState("Starting…");

  useEffect(() => {
    const bridge = window.__TAVRINE_IPC__;
    if (!bridge) {
      setStatus("No desktop bridge (running in a browser)");
      return;
    }
    bridge
      .invoke("get_startup_status", {})
      .then((result) => setStatus(`Startup status: ${JSON.stringify(result)}`))
      .catch((err: unknown) => setStatus(`Startup status failed: ${String(err)}`));
  }, []);

  return <p>{status}</p>;
}
