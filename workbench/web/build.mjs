// Writes dist/: the page shell, and under assets/ the script, the style sheet
// and the engine module, each named by a hash of its content.
import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import * as esbuild from "esbuild";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const dist = join(root, "dist");
const assets = join(dist, "assets");
const enginePath =
  process.env.TAVRIN_ENGINE_MODULE ?? join(root, "build/wasm/workbench/engine_module/tavrin-engine.wasm");

rmSync(dist, { recursive: true, force: true });
mkdirSync(assets, { recursive: true });

const engineBytes = readFileSync(enginePath);
const engineName = `engine-${createHash("sha256").update(engineBytes).digest("base64url").slice(0, 10)}.wasm`;
copyFileSync(enginePath, join(assets, engineName));

const result = await esbuild.build({
  entryPoints: { index: join(root, "workbench/views/main.tsx") },
  bundle: true,
  minify: true,
  format: "esm",
  target: "es2022",
  jsx: "automatic",
  jsxImportSource: "preact",
  entryNames: "[name]-[hash]",
  outdir: assets,
  metafile: true,
  legalComments: "none",
  define: { ENGINE_MODULE_URL: JSON.stringify(`/assets/${engineName}`) },
  logLevel: "warning",
});

const outputs = Object.keys(result.metafile.outputs).map((p) => "/" + p.slice(p.indexOf("assets/")));
const script = outputs.find((p) => p.endsWith(".js"));
const styles = outputs.find((p) => p.endsWith(".css"));
if (!script || !styles) throw new Error(`build produced ${outputs.join(", ")}`);

const page =
  `<!doctype html>\n<html lang="en">\n  <head>\n    <meta charset="UTF-8" />\n` +
  `    <meta name="viewport" content="width=device-width, initial-scale=1.0" />\n` +
  `    <title>Tavrin Health</title>\n` +
  `    <script type="module" crossorigin src="${script}"></script>\n` +
  `    <link rel="stylesheet" crossorigin href="${styles}">\n` +
  `  </head>\n  <body>\n    <div id="root"></div>\n  </body>\n</html>\n`;
writeFileSync(join(dist, "index.html"), page);

console.log(`dist/: index.html, ${script.slice(1)}, ${styles.slice(1)}, assets/${engineName}`);
