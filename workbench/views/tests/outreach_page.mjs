// Readers and actions of the details panel's outreach section, as a user
// finds them: by role and visible name.
import assert from "node:assert/strict";

export const detailsPanel = (page) => page.getByRole("complementary", { name: /·/ });
export const outreach = (page) => detailsPanel(page).getByRole("region", { name: "Outreach" });
export const queueRowsShown = (page) => page.locator("main tbody tr");

export const form = (page) => {
  const region = outreach(page);
  return {
    region,
    step: region.getByRole("combobox", { name: "Step" }),
    date: (label) => region.getByRole("textbox", { name: label }),
    note: region.getByRole("textbox", { name: "Note" }),
    record: region.getByRole("button", { name: "Record", exact: true }),
    said: region.locator("form [role='status']"),
  };
};

// The in-page question asked before an unsaved note is given up.
export const question = (page) => page.getByRole("alertdialog");

// The patient name of the nth row of the queue.
export const rowName = (page, n) =>
  queueRowsShown(page).nth(n).locator("td").first().locator("div").first().innerText();

// Opens the nth row with a click and waits for its details and outreach form.
export async function openRow(page, n) {
  const name = await rowName(page, n);
  await queueRowsShown(page).nth(n).click();
  await detailsPanel(page)
    .getByRole("heading", { name: new RegExp(`^${escape(name)} · `) })
    .waitFor();
  await form(page).record.waitFor();
  return { name, id: await queueRowsShown(page).nth(n).getAttribute("data-row-id") };
}

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

// The heading of the open details ("Patel, Priya · Breast cancer (screening)").
export const detailsHeading = (page) => detailsPanel(page).getByRole("heading", { level: 2 }).innerText();

// The element a field names with aria-describedby that holds `text`, checked
// to be an alert next to the field, which reads as invalid.
export async function assertFieldError(field, text, what) {
  assert.equal(await field.getAttribute("aria-invalid"), "true", `${what}: aria-invalid`);
  const described = await field.evaluate((el) =>
    (el.getAttribute("aria-describedby") ?? "")
      .split(/\s+/)
      .filter(Boolean)
      .map((id) => document.getElementById(id))
      .filter((e) => e && e.getAttribute("role") === "alert")
      .map((e) => e.textContent),
  );
  assert.deepEqual(described, [text], `${what}: the alert the field names`);
}
