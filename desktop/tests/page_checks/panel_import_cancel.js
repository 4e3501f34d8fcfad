// Run in the page once the work queue shows: starts importing the file the
// probe's open dialog answers with, cancels it after its first progress
// report, and lists the panels once it has stopped.
const invoke = (command, args) => window.__TAVRIN__.invoke(command, args);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const started = await invoke('panel_import_start', { mode: 'files' });
if (!started.started) return { started };
const importId = started.importId;
let status;
for (let i = 0; i < 3000; i++) {
  status = await invoke('panel_import_status', { importId });
  if (status.state !== 'running' || status.bytesRead > 0) break;
  await pause(10);
}
const reported = { state: status.state, bytesRead: status.bytesRead, bytesTotal: status.bytesTotal };
const cancel = await invoke('panel_import_cancel', { importId });
for (let i = 0; i < 600; i++) {
  status = await invoke('panel_import_status', { importId });
  if (status.state !== 'running') break;
  await pause(100);
}
const { panels } = await invoke('panel_list', {});
return {
  reported,
  partway: reported.bytesRead > 0 && reported.bytesRead < reported.bytesTotal,
  cancelling: cancel.cancelling,
  state: status.state,
  panelId: status.panelId ?? null,
  panels,
};
