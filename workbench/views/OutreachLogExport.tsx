import { useRef, useState } from "preact/hooks";
import { exportOutreach, hostErrorText } from "./outreach";

// Writes the whole outreach log (every row of every seed) as CSV through the
// desktop's save dialog, and says where it went or why it did not.
export function OutreachLogExport() {
  const [message, setMessage] = useState("");
  const sending = useRef(false);
  const run = async () => {
    if (sending.current) return;
    sending.current = true;
    setMessage("");
    try {
      const answer = await exportOutreach();
      setMessage(answer.saved ? `Saved to ${answer.path ?? ""}` : "");
    } catch (error) {
      setMessage(`Export failed: ${hostErrorText(error)}`);
    } finally {
      sending.current = false;
    }
  };
  return (
    <div class="outreach-export">
      <button type="button" class="button-link" onClick={run}>
        Export outreach log…
      </button>
      <span class="outreach-export-message" role="status">
        {message}
      </span>
    </div>
  );
}
