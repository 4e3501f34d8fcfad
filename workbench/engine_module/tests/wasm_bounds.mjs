// Runs the built WebAssembly engine module with lengths whose sums wrap
// around in 32 bits and with an input size past the limit, the way the page
// loads it (the same three WASI stubs). Every call must answer with its
// documented failure value, not read outside the input buffer or trap.
// Usage: node wasm_bounds.mjs path/to/tavrin-engine.wasm; exits 77 (skipped)
// when the module has not been built.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";

const modulePath = process.argv[2];
if (!modulePath || !existsSync(modulePath)) {
  console.log(`no engine module at ${modulePath}: build it with scripts/build-document.sh`);
  process.exit(77);
}

const ENOSYS = 52;
const wasiStubs = { fd_write: () => ENOSYS, fd_seek: () => ENOSYS, fd_close: () => ENOSYS };
const { instance } = await WebAssembly.instantiate(readFileSync(modulePath), { wasi_snapshot_preview1: wasiStubs });
const x = instance.exports;
x._initialize();

const encoder = new TextEncoder();
const decoder = new TextDecoder();
const pass = (...texts) => {
  const bytes = texts.map((t) => encoder.encode(t));
  const size = bytes.reduce((n, b) => n + b.length, 0);
  const at = x.tavrin_input(Math.max(size, 1));
  assert.notEqual(at, 0);
  let offset = 0;
  for (const b of bytes) {
    new Uint8Array(x.memory.buffer, at + offset, b.length).set(b);
    offset += b.length;
  }
  return bytes.map((b) => b.length);
};
const text = (length) => decoder.decode(new Uint8Array(x.memory.buffer, x.tavrin_output(), length));

const panel = x.tavrin_open_panel(0);
const [q, status, site, sort] = pass("", "all", "all", "-priority");
assert.equal(text(x.tavrin_shown_rows(panel, q, status, site, sort, 0)), "4999\x1e");

// Each argument is an unsigned 32-bit value; JavaScript numbers above 2^31 arrive as such.
const wrapping = [
  [0xfffffffd, 3, 0, 0],
  [0, 0xfffffffd, 3, 0],
  [3, 0xfffffffd, 0, 0],
  [0x80000000, 0x80000000, 0, 0],
  [0xffffffff, 1, 1, 0],
  [0, 0, 0xffffffff, 0],
  [0, 3, 3, 0xfffffffa],
  [0, 0, 0x80000000, 0x80000000],
];
for (const [a, b, c, d] of wrapping) {
  const at = `${a} ${b} ${c} ${d}`;
  assert.equal(x.tavrin_shown_rows(panel, a, b, c, d, 0), 0, `shown rows ${at}`);
  assert.equal(x.tavrin_export_csv(panel, a, b, c, d), 0, `export ${at}`);
  assert.equal(x.tavrin_mailing_csv(panel, a, b, c, d), 0, `mailing ${at}`);
  if (d === 0) assert.equal(x.tavrin_mailing_row_ids(panel, a, b, c), 0, `mailing row ids ${at}`);
}

// A valid day and step, and a file name's valid texts, with lengths that wrap past them.
const [today, steps] = pass("2026-05-20", "p-0009-BREAST\x1fscheduled\x1f2026-06-01\x1f7\x1e");
for (const [a, b] of [
  [today, 2 ** 32 - today],
  [0xffffffff, 1],
  [0x80000000, 0x80000000],
]) {
  assert.equal(x.tavrin_set_outreach(panel, a, b), 0, `set outreach ${a} ${b}`);
}
assert.equal(x.tavrin_set_outreach(panel, today, steps), 1);
const [fileStatus, fileSite, fileDate] = pass("overdue", "BREAST", "2026-12-15");
assert.equal(x.tavrin_mailing_file_name(fileStatus, fileSite, 2 ** 32 - fileStatus - fileSite), 0);
assert.equal(x.tavrin_mailing_file_name(0xffffffff, 1, fileDate), 0);
assert.equal(
  text(x.tavrin_mailing_file_name(fileStatus, fileSite, fileDate)),
  "tavrin-mailing-overdue-BREAST-2026-12-15.csv",
);

assert.equal(x.tavrin_sanitize_seed(0xffffffff) >>> 0, 0xffffffff);
assert.equal(x.tavrin_row_details(panel, 0xffffffff), 0);
assert.equal(x.tavrin_roster(panel, 0xffffffff), 0);
assert.equal(x.tavrin_patient(panel, 0xffffffff), 0);

assert.equal(x.tavrin_input(0xffffffff), 0);
assert.equal(x.tavrin_input(64 * 1024 * 1024 + 1), 0);
const again = pass("", "scheduled", "all", "");
assert.equal(text(x.tavrin_shown_rows(panel, ...again, 0)), "1\x1e");
x.tavrin_close_panel(panel);
console.log("engine module refuses arguments past its input");
