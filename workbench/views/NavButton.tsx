// One entry of the sidebar navigation: the label at the left, an optional
// badge at the right.
export interface NavButtonProps {
  active: boolean;
  onClick: () => void;
  label: string;
  badge?: string;
  badgeLabel?: string; // the badge's accessible name: what its number counts
}

export function NavButton({ active, onClick, label, badge, badgeLabel }: NavButtonProps) {
  return (
    <button
      type="button"
      class={active ? "nav-button nav-button-active" : "nav-button nav-button-inactive"}
      aria-current={active ? "page" : undefined}
      onClick={onClick}
    >
      <span>{label}</span>
      {badge !== undefined && (
        <span class="nav-badge" role={badgeLabel ? "img" : undefined} aria-label={badgeLabel}>
          {badge}
        </span>
      )}
    </button>
  );
}
