// Run in the page once the work queue shows: imports the export that the
// probe's open dialog answers with, through the bridge alone, polling its
// status as the page does, then lists the panels.
const invoke = (command, args) => window.__TAVRIN__.invoke(command, args);
const started = await invoke('panel_import_start', { mode: 'folder' });
if (!started.started) return { started };
let status;
for (let i = 0; i < 600; i++) {
  status = await invoke('panel_import_status', { importId: started.importId });
  if (status.state !== 'running') break;
  await new Promise((resolve) => setTimeout(resolve, 100));
}
const { panels } = await invoke('panel_list', {});
return {
  state: status.state,
  error: status.error ?? null,
  panelId: status.panelId ?? null,
  summaryPatients: status.summary?.patients ?? null,
  files: status.summary?.files ?? null,
  panels,
};
