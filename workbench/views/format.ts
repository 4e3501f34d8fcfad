// Counts and times shown to the user, in the page's default locale (1,000 in
// English (United States)).
const grouping = new Intl.NumberFormat();

export function formatCount(n: number): string {
  return grouping.format(n);
}

// The local calendar day of a UTC time stamp, YYYY-MM-DD; "" for a text that is not a time.
export function localDay(utc: string): string {
  const at = new Date(utc);
  if (Number.isNaN(at.getTime())) return "";
  const two = (n: number) => String(n).padStart(2, "0");
  return `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())}`;
}

const localTime = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });

// A UTC time stamp of the host ("2026-12-15T09:30:00.123Z") in local time,
// "Dec 15, 2026, 4:30 AM"; a text that is not a time is shown as it is.
export function formatLocalTime(utc: string): string {
  const time = new Date(utc);
  return Number.isNaN(time.getTime()) ? utc : localTime.format(time);
}
