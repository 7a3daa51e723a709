import { AppRoot } from "./shell/AppRoot";
import { ErrorBoundary } from "./shell/ErrorBoundary";

/** The interface as mounted on #root: the root component inside the boundary that catches render errors. */
export default function App() {
  return (
    <ErrorBoundary>
      <AppRoot />
    </ErrorBoundary>
  );
}
