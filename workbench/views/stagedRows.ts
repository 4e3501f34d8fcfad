import type { RefObject } from "preact";
import { useLayoutEffect, useRef, useState } from "preact/hooks";

// A table body row is never shorter than this (one line of text and the cell
// padding); used to tell how many rows can fill the scrolled area.
const shortestRow = 40;

// Rows drawn beyond the edges of the scrolled area in the first stage.
const margin = 2;

// The rows a table draws, in two stages: when `rows` changes, the rows in view
// of the scrolling main area are drawn at once and the others keep what they
// showed (or are left out at the end) until the frame after, when every row is
// drawn. Painting the rows in view first keeps typing and seed changes quick in
// web views whose table layout and paint cost grows with the row count; the
// rows out of view are all in the document one frame later. `startAt` is the
// scroll offset, within the scrolled area, that a view just opened will be
// restored to: the first stage then reaches down to it.
export function useStagedRows<T>(rows: T[], body: RefObject<HTMLElement>, startAt = 0): T[] {
  const drawn = useRef<T[]>([]);
  const [full, setFull] = useState<T[] | null>(null);
  let staged: T[];
  if (full === rows) {
    staged = rows;
  } else {
    const [first, last] = rowsInView(body.current, drawn.current.length, startAt);
    const length = Math.min(rows.length, Math.max(drawn.current.length, last));
    staged = new Array<T>(length);
    for (let i = 0; i < length; i++) {
      const fresh = (i >= first && i < last) || i >= drawn.current.length;
      staged[i] = fresh ? rows[i] : drawn.current[i];
    }
  }
  drawn.current = staged;

  const complete = staged.length === rows.length && staged.every((row, i) => row === rows[i]);
  useLayoutEffect(() => {
    if (complete) return;
    let timer = 0;
    const frame = requestAnimationFrame(() => {
      timer = window.setTimeout(() => setFull(rows), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [rows, complete]);
  return staged;
}

// The range [first, last) of body rows that the scrolled area shows, with a
// margin. Without drawn rows it is the rows that can fill the area from the
// top of the table down to `startAt` below the area's top and a screenful more.
function rowsInView(body: HTMLElement | null, drawnCount: number, startAt: number): [number, number] {
  const area = body?.closest("main") ?? document.querySelector("main");
  const view = area?.getBoundingClientRect();
  if (!body || !view || drawnCount === 0 || body.children.length !== drawnCount) {
    const height = view?.height ?? window.innerHeight;
    const top = body ? Math.max(0, view ? view.top - body.getBoundingClientRect().top : 0) : startAt;
    return [0, Math.ceil((top + height) / shortestRow) + margin];
  }
  const rows = body.children;
  const first = firstBelow(rows, view.top);
  const last = firstBelow(rows, view.bottom, (row) => row.getBoundingClientRect().top);
  return [Math.max(0, first - margin), Math.min(drawnCount, last + margin)];
}

// The index of the first row whose edge (its bottom, unless told) lies below
// `y`; rows are in document order, so a binary search does.
function firstBelow(
  rows: HTMLCollection,
  y: number,
  edge = (row: Element) => row.getBoundingClientRect().bottom,
): number {
  let low = 0;
  let high = rows.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (edge(rows[middle]) > y) high = middle;
    else low = middle + 1;
  }
  return low;
}
