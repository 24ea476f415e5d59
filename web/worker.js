// The page's worker: runs the analyser on a program's bytes, away from the
// page, and hands back what the page shows. The module is compiled once; each
// run gets a fresh instance.
import { runLoopcost } from './wasi.js';
import { describeRun } from './outcome.js';

// Progress is told at most this often (bytes read between two notes).
const PROGRESS_STEP = 1 << 20;

let compiled = null;

// The first message brings the module; each one after it, a run.
self.onmessage = (event) => {
    const { id, moduleBytes, input } = event.data;
    if (moduleBytes) {
        compiled = new WebAssembly.Module(moduleBytes);
        return;
    }
    let told = 0;
    const run = runLoopcost(compiled, input, (offset) => {
        if (offset - told >= PROGRESS_STEP) {
            told = offset;
            self.postMessage({ id, progress: offset / input.length });
        }
    });
    const result = describeRun(input, run);
    // the report's bytes go over as they lie, without a copy
    const report = run.output;
    self.postMessage({ id, result, report: report.buffer, reportLength: report.length }, [report.buffer]);
};
