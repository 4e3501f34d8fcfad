// Entry of the workbench document: loads the engine, then mounts the root view.
import { render } from "preact";
import "../styles/workbench.css";
import { loadEngine } from "./engine";
import { WorkbenchRoot } from "./WorkbenchRoot";

declare const ENGINE_MODULE_URL: string;

await loadEngine(ENGINE_MODULE_URL);
render(<WorkbenchRoot />, document.getElementById("root")!);
