// Run in the page once the work queue shows: the page runs under the content
// security policy, and the engine module loaded under it.
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

const page = await fetch('/index.html');
const policy = page.headers.get('content-security-policy') ?? '';
const scriptSrc = policy.split(';').map((d) => d.trim()).find((d) => d.startsWith('script-src ')) ?? '';
check(/^script-src 'self' 'wasm-unsafe-eval' 'sha256-[A-Za-z0-9+/]{43}='$/.test(scriptSrc), `script-src: ${scriptSrc}`);
check(policy.includes("default-src 'self'"), `default-src missing: ${policy}`);

// The module script and the style sheet came from the private origin and ran.
const script = document.querySelector('script[type=module]');
check(script?.src.startsWith('tavrin://app/assets/'), `module script: ${script?.src}`);
check([...document.styleSheets].some((s) => s.href?.startsWith('tavrin://app/assets/') && s.cssRules.length > 0),
      'style sheet not applied');
// The engine built the panel (its timing measure) and the queue is drawn.
check(performance.getEntriesByName('panel', 'measure').length === 1, 'no engine panel measure');
check(document.querySelector('main table') !== null, 'no work queue table');

// The policy is in force: no string evaluation, no inline script, while
// WebAssembly may still be compiled.
const violations = [];
document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
let evaluated = true;
try { (0, eval)('1'); } catch { evaluated = false; }
check(!evaluated, 'eval ran');
const inline = document.createElement('script');
inline.textContent = 'window.__inlineScriptRan = true';
document.head.append(inline);
await new Promise((resolve) => setTimeout(resolve, 50));
check(!window.__inlineScriptRan, 'inline script ran');
check(violations.includes('script-src-elem'), `violations reported: ${violations}`);
let compiled = false;
try { await WebAssembly.compile(new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0])); compiled = true; } catch {}
check(compiled, 'WebAssembly refused');

// The header itself, for comparison with the loopback server's.
return { failures, policy };
