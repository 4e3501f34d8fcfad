// The product name, its purpose and the care network, atop the sidebar.
export function BrandBlock() {
  return (
    <div class="brand">
      <div class="brand-name">Tavrin Health</div>
      <div class="brand-subtitle">Screening adherence workbench</div>
      <div class="brand-org">Brookvale Care Network</div>
    </div>
  );
}
