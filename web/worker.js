// The page's worker: runs the analyser on a program's bytes, away from the
// page, and hands back what the page shows. The module comes deflated; it is
// inflated and compiled once, and each run gets a fresh instance.
import { runLoopcost } from './wasi.js';
import { describeRun } from './outcome.js';
import { printedCost } from './costs.js';

// Progress is told at most this often (bytes read between two notes).
const PROGRESS_STEP = 1 << 20;

let compiled = null;

async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new Response(stream).arrayBuffer();
}

// The first message brings the module; each one after it, a run, which
// waits for the module (the runs keep their order).
self.onmessage = async (event) => {
    const { id, deflatedModule, input, programs } = event.data;
    if (deflatedModule) {
        compiled = inflate(deflatedModule).then((bytes) => WebAssembly.compile(bytes));
        return;
    }
    const module = await compiled;
    if (programs) {
        // small programs, each run on an instance of its own: the
        // complexity line that each prints
        const encoder = new TextEncoder();
        const decoder = new TextDecoder();
        // and how long each took, from its instance to its result
        const times = [];
        const costs = programs.map((text) => {
            const start = performance.now();
            const run = runLoopcost(module, encoder.encode(text));
            const cost = printedCost(run.status, decoder.decode(run.output));
            times.push(performance.now() - start);
            return cost;
        });
        self.postMessage({ id, programs, costs, times });
        return;
    }
    let told = 0;
    const run = runLoopcost(module, input, (offset) => {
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
