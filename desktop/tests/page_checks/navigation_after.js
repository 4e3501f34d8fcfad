// After the keys: the page must be the same document at the same entry.
return {
  mark: window.__probeMark ?? null,
  pops: window.__probePops ?? null,
  hash: location.hash,
  keys: window.__probeKeys ?? null,
};
