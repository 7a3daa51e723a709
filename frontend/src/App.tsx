import { useEffect, useState } from "react";
import { hasBridge, invoke } from "./store";

// Placeholder root: proves the bridge answers until the real shell replaces it.
export default function App() {
  const [status, setStatus] = useState("Starting…");

  useEffect(() => {
    if (!hasBridge()) {
      setStatus("No desktop bridge (running in a browser)");
      return;
    }
    invoke("get_startup_status")
      .then((result) => setStatus(`Startup status: ${JSON.stringify(result)}`))
      .catch((err: unknown) => setStatus(`Startup status failed: ${String(err)}`));
  }, []);

  return <p>{status}</p>;
}
