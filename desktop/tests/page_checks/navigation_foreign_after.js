// After the attempts: the same document of the private origin, still working.
return {
  mark: window.__probeMark ?? null,
  origin: location.origin,
  queue: document.querySelector('main table') !== null,
};
