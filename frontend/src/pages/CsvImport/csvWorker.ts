// The worker that reads a chosen CSV file away from the page's own thread.
import { CsvSessionCore } from "./csvSessionCore";
import { serveCsvSession, type CsvReplyMessage, type CsvRequestMessage } from "./csvSessionProtocol";

interface WorkerScope {
  postMessage(message: CsvReplyMessage): void;
  onmessage: ((event: MessageEvent<CsvRequestMessage>) => void) | null;
}

const scope = self as unknown as WorkerScope;
const serve = serveCsvSession(new CsvSessionCore(), (message) => scope.postMessage(message));
scope.onmessage = (event) => serve(event.data);
