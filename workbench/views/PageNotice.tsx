import { useState } from "preact/hooks";

declare global {
  interface Window {
    __tavrinPageNotice?: unknown;
  }
}

// What the desktop window tells a page it loaded again (after its web process
// stopped): read once, shown until dismissed.
function takeHostNotice(): string | null {
  const notice = window.__tavrinPageNotice;
  delete window.__tavrinPageNotice;
  return typeof notice === "string" && notice !== "" ? notice : null;
}

export function PageNotice() {
  const [notice, setNotice] = useState(takeHostNotice);
  if (!notice) return null;
  return (
    <div class="page-notice" role="status">
      <span>{notice}</span>
      <button type="button" class="page-notice-dismiss" onClick={() => setNotice(null)}>
        Dismiss
      </button>
    </div>
  );
}
