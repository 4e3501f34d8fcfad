import type { ComponentChildren, RefObject } from "preact";
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import type { StatusCount } from "./shownRow";
import { engine } from "./engine";
import { Sidebar, type View } from "./Sidebar";

export interface WorkbenchFrameProps {
  view: View;
  onViewChange: (view: View) => void;
  stats: StatusCount[];
  seed: number; // the panel's seed
  onSeedChange: (seed: number) => void;
  mainRef?: RefObject<HTMLElement>;
  aside?: ComponentChildren; // a side region beside the main area
  onImport?: () => void; // the sidebar's import entry, in the desktop window
  panelChoice?: ComponentChildren; // the choice of panel, once a clinic's panel is imported
  seedField?: boolean; // false while an imported panel shows
  measures?: boolean; // the Measures view is offered
  onManage?: (mode: "rename" | "remove") => void; // the imported panel's rename and removal
  children: ComponentChildren;
}

// The fixed frame: the banner with the seed field, the sidebar, and the main
// area, which alone scrolls.
export function WorkbenchFrame({
  view,
  onViewChange,
  stats,
  seed,
  onSeedChange,
  mainRef,
  aside,
  onImport,
  panelChoice,
  seedField: seedShown = true,
  measures,
  onManage,
  children,
}: WorkbenchFrameProps) {
  const seedField = useRef<HTMLInputElement>(null);
  const [firstSeed] = useState(seed);

  // The field is left uncontrolled so that text such as "007" or "1e3" stays
  // as typed while it reads as the seed; it is rewritten only when its value
  // is not the seed (7.5, an emptied field, a value above the limit).
  const onSeedInput = () => {
    const field = seedField.current;
    if (!field) return;
    // A number field reports "" for text that is not (yet) a valid number.
    const text = field.value;
    const seed = engine().sanitizeSeed(text);
    onSeedChange(seed);
    if (text === "" || Number(text) !== seed) field.value = String(seed);
  };
  // A seed typed and not taken (the page asks first about an unsaved note)
  // gives way to the seed shown; one taken is left as typed.
  useLayoutEffect(() => {
    const field = seedField.current;
    if (field && engine().sanitizeSeed(field.value) !== seed) field.value = String(seed);
  });

  return (
    <div class="frame">
      <header class="banner">
        <p>
          <span class="banner-product">Tavrin Health desktop</span>
          <span class="banner-separator">{" · "}</span>
          <span class="banner-note">
            Local evaluation build — panel and rules run on this computer (not a website wrapper).
          </span>
        </p>
        <div class="banner-controls">
          {panelChoice}
          {seedShown && (
            <label class="seed-label">
              Panel seed
              <input
                ref={seedField}
                type="number"
                class="seed-field"
                defaultValue={String(firstSeed)}
                onInput={onSeedInput}
              />
            </label>
          )}
        </div>
      </header>
      {/* With a side region open, the main area's table keeps its columns
          and scrolls sideways. */}
      <div class={aside ? "frame-body frame-body-aside" : "frame-body"}>
        <Sidebar
          view={view}
          onViewChange={onViewChange}
          stats={stats}
          onImport={onImport}
          measures={measures}
          onManage={onManage}
        />
        {/* Focusable so that the keyboard can scroll it, whatever it shows. */}
        <main class="main" ref={mainRef} tabIndex={0}>
          {children}
        </main>
        {aside}
      </div>
    </div>
  );
}
