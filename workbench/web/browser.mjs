// Starts Debian's Chromium through playwright-core with the flags this
// machine needs (no sandbox as root, no background network traffic).
import { chromium } from "playwright-core";

export const chromiumPath = process.env.CHROMIUM_PATH ?? "/usr/bin/chromium";

export function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

// Opens the page, failing the caller on any console error, page error or
// security policy violation. Returns the page and the list of problems seen.
// `beforeLoad(page)` runs before the page is loaded (to add init scripts).
export async function openWorkbench(
  browser,
  url,
  { locale = "en-US", viewport = { width: 1440, height: 900 }, timezoneId, beforeLoad } = {},
) {
  const context = await browser.newContext({ locale, viewport, timezoneId });
  const page = await context.newPage();
  await beforeLoad?.(page);
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  await page.addInitScript(() => {
    document.addEventListener("securitypolicyviolation", (e) => {
      console.error(`policy violation: ${e.violatedDirective} ${e.blockedURI}`);
    });
  });
  await page.goto(url);
  await page.getByRole("table").first().waitFor();
  return { page, context, problems };
}
