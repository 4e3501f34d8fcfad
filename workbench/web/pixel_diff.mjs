// Compares two screenshots of the same size pixel by pixel in Chromium and
// writes a difference image: pixels that differ in red, the rest as a faded
// copy of the first. Prints how many differ and the largest channel delta.
//
//   node workbench/web/pixel_diff.mjs BEFORE.png AFTER.png [DIFF.png]
import { readFileSync, writeFileSync } from "node:fs";
import { launchBrowser } from "./browser.mjs";

const [before, after, out] = process.argv.slice(2);
if (!before || !after) {
  console.error("usage: node workbench/web/pixel_diff.mjs BEFORE.png AFTER.png [DIFF.png]");
  process.exit(2);
}
const dataUrl = (file) => `data:image/png;base64,${readFileSync(file).toString("base64")}`;

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  const result = await page.evaluate(
    async ([a, b]) => {
      const load = (src) =>
        new Promise((done, fail) => {
          const image = new Image();
          image.onload = () => done(image);
          image.onerror = fail;
          image.src = src;
        });
      const [first, second] = await Promise.all([load(a), load(b)]);
      const width = Math.max(first.width, second.width);
      const height = Math.max(first.height, second.height);
      const pixels = (image) => {
        const context = new OffscreenCanvas(width, height).getContext("2d");
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, width, height).data;
      };
      const [pa, pb] = [pixels(first), pixels(second)];
      const canvas = new OffscreenCanvas(width, height);
      const context = canvas.getContext("2d");
      const diff = context.createImageData(width, height);
      let count = 0;
      let max = 0;
      for (let p = 0; p < pa.length; p += 4) {
        const delta = Math.max(...[0, 1, 2].map((k) => Math.abs(pa[p + k] - pb[p + k])));
        const faded = 255 - (255 - (pa[p] + pa[p + 1] + pa[p + 2]) / 3) / 4;
        diff.data.set(delta ? [255, 0, 0, 255] : [faded, faded, faded, 255], p);
        if (delta) count++;
        max = Math.max(max, delta);
      }
      context.putImageData(diff, 0, 0);
      const bytes = new Uint8Array(await (await canvas.convertToBlob()).arrayBuffer());
      let binary = "";
      for (const byte of bytes) binary += String.fromCharCode(byte);
      return {
        count,
        max,
        sameSize: first.width === second.width && first.height === second.height,
        png: btoa(binary),
      };
    },
    [dataUrl(before), dataUrl(after)],
  );
  if (out) writeFileSync(out, Buffer.from(result.png, "base64"));
  console.log(
    `${result.count} pixels differ, largest channel delta ${result.max}${result.sameSize ? "" : " (sizes differ)"}`,
  );
} finally {
  await browser.close();
}
