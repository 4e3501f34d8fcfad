// Counts shown to the user, grouped by the page's default locale (1,000 in
// English (United States)).
const grouping = new Intl.NumberFormat();

export function formatCount(n: number): string {
  return grouping.format(n);
}
