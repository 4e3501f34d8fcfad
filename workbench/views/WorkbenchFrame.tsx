import type { ComponentChildren, RefObject } from "preact";
import { useRef } from "preact/hooks";
import type { StatusCount } from "./engine";
import { engine } from "./engine";
import { Sidebar, type View } from "./Sidebar";

export interface WorkbenchFrameProps {
  view: View;
  onViewChange: (view: View) => void;
  stats: StatusCount[];
  seed: number; // the seed the field shows when it is drawn first
  onSeedChange: (seed: number) => void;
  mainRef?: RefObject<HTMLElement>;
  aside?: ComponentChildren; // a side region beside the main area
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
  children,
}: WorkbenchFrameProps) {
  const seedField = useRef<HTMLInputElement>(null);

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
        <label class="seed-label">
          Panel seed
          <input ref={seedField} type="number" class="seed-field" defaultValue={String(seed)} onInput={onSeedInput} />
        </label>
      </header>
      <div class="frame-body">
        <Sidebar view={view} onViewChange={onViewChange} stats={stats} />
        {/* Focusable so that the keyboard can scroll it, whatever it shows. */}
        <main class="main" ref={mainRef} tabIndex={0}>
          {children}
        </main>
        {aside}
      </div>
    </div>
  );
}
