// Run in the page once the work queue shows: the panels the host keeps.
return window.__TAVRIN__.invoke('panel_list', {});
