// Run in the page once the work queue shows: the top frame goes to the
// private origin written with an upper-case host, where the bridge is also
// injected. The after-script (bridge_other_case_after.js) calls from there.
setTimeout(() => {
  location.href = 'tavrin://APP/index.html';
}, 0);
return location.href;
