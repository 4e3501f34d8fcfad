// Before the probe presses the reload and history keys: a mark that a reload
// would lose, two history entries to step between, and a record of the keys
// the page sees.
window.__probeMark = 'still here';
window.__probePops = 0;
window.__probeKeys = [];
addEventListener('popstate', () => window.__probePops++);
addEventListener('keydown', (event) => window.__probeKeys.push(event.key));
history.pushState({}, '', '#probe-one');
history.pushState({}, '', '#probe-two');
document.activeElement?.blur();
return location.hash;
