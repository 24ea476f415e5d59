// The page's worker: runs the analyser on a program's bytes, away from the
// page, and hands back what the page shows. The module is compiled once; each
// run gets a fresh instance.
import { runLoopcost } from './wasi.js';
import { describeRun } from './outcome.js';

// Progress is told at most this often (bytes read between two notes).
const PROGRESS_STEP = 1 << 20;

let compiled = null;

self.onmessage = (event) => {
    const { id, moduleBytes, input } = event.data;
    if (compiled === null)
        compiled = new WebAssembly.Module(moduleBytes);
    let told = 0;
    const run = runLoopcost(compiled, input, (offset) => {
        if (offset - told >= PROGRESS_STEP) {
            told = offset;
            self.postMessage({ id, progress: offset / input.length });
        }
    });
    const result = describeRun(input, run);
    const report = run.output.slice().buffer;
    self.postMessage({ id, result, report }, [report]);
};
