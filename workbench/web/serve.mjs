// A loopback server for dist/ that sends the document's security policy, so
// that tests and benchmarks run the page under the policy it ships with.
import { createHash } from "node:crypto";
import { readFileSync, readdirSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve, sep } from "node:path";

const mediaTypes = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".png": "image/png",
};

// The page's base policy, one line shared with the desktop host's build.
const basePolicy = readFileSync(new URL("./page_policy.txt", import.meta.url), "utf8").trim();

// The base policy with the hash of every script of the document added to its script sources.
export function documentPolicy(dist) {
  const scripts = readdirSync(join(dist, "assets")).filter((f) => f.endsWith(".js"));
  const hashes = scripts.map(
    (f) =>
      `'sha256-${createHash("sha256")
        .update(readFileSync(join(dist, "assets", f)))
        .digest("base64")}'`,
  );
  return basePolicy
    .split(";")
    .map((directive) => directive.trim())
    .map((directive) => (directive.startsWith("script-src ") ? `${directive} ${hashes.join(" ")}` : directive))
    .join("; ");
}

export function startServer(dist, port = 0) {
  const root = resolve(dist);
  const policy = documentPolicy(root);
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    let file = normalize(join(root, path === "/" ? "index.html" : path));
    if (!file.startsWith(root + sep)) file = join(root, "index.html");
    let body;
    try {
      body = readFileSync(file);
    } catch {
      file = join(root, "index.html");
      body = readFileSync(file);
    }
    const type = mediaTypes[extname(file)] ?? "application/octet-stream";
    const headers = { "Content-Type": type, "Cache-Control": "no-store" };
    if (type === "text/html") headers["Content-Security-Policy"] = policy;
    response.writeHead(200, headers);
    response.end(body);
  });
  return new Promise((done) => {
    server.listen(port, "127.0.0.1", () => {
      const { port: bound } = server.address();
      done({ url: `http://127.0.0.1:${bound}/`, policy, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const dist = process.argv[2] ?? "dist";
  const { url, policy } = await startServer(dist, Number(process.env.PORT ?? 8080));
  console.log(`serving ${dist} at ${url}\n${policy}`);
}
