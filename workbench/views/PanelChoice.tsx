import { panelLabel, type PanelEntry } from "./panels";

// The synthetic panel's choice value; an imported panel's is its id.
export const syntheticChoice = "synthetic";

// The banner's choice of panel, drawn once a clinic's panel is imported:
// "Synthetic panel · seed N" or "<name> · imported <date> · N patients".
export function PanelChoice({
  panels,
  chosen,
  seed,
  onChoose,
}: {
  panels: readonly PanelEntry[];
  chosen: string;
  seed: number;
  onChoose: (choice: string) => void;
}) {
  return (
    <select
      class="panel-choice"
      aria-label="Panel"
      value={chosen}
      onChange={(event) => onChoose(event.currentTarget.value)}
    >
      <option value={syntheticChoice}>{`Synthetic panel · seed ${seed}`}</option>
      {panels.map((panel) => (
        <option key={panel.id} value={panel.id} disabled={panel.name === null}>
          {panelLabel(panel)}
        </option>
      ))}
    </select>
  );
}
