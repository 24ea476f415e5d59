// The page's worker: runs the analyser on a program's bytes, away from the
// page, and hands back what the page shows. The module comes deflated; it is
// inflated and compiled once, and each run gets a fresh instance.
//
// Every message has a `type`. From the page:
//   {type: 'module', deflated}      the analyser's module, first
//   {type: 'run', id, input}        a program's bytes: its report
//   {type: 'programs', id, programs} small programs: each one's complexity line
// To the page:
//   {type: 'ready'}                 the worker's script has started
//   {type: 'progress', id, part}    the part of a run's input read
//   {type: 'report', id, result, report, reportLength}
//   {type: 'costs', id, programs, costs, times}
//   {type: 'failed', id, stage, error}  nothing more comes for that id;
//       stage 'unpack', 'compile' or 'run', id null where no message is known
import { runLoopcost } from './wasi.js';
import { describeRun } from './outcome.js';
import { printedCost } from './costs.js';
import { inflate } from './bytes.js';

// Progress is told at most this often (bytes read between two notes).
const PROGRESS_STEP = 1 << 20;

// An error with the stage it came from.
function staged(stage) {
    return (error) => {
        throw { stage, error };
    };
}

let compiled = null;

function compileModule(deflated) {
    const module = inflate(deflated).catch(staged('unpack'))
        .then((bytes) => WebAssembly.compile(bytes).catch(staged('compile')));
    // a failure is told by the runs that wait for the module
    module.catch(() => {});
    return module;
}

function fail(id, thrown) {
    const { stage, error } = thrown?.stage ? thrown : { stage: 'run', error: thrown };
    const said = error instanceof Error ? `${error.name}: ${error.message}` : String(error);
    self.postMessage({ type: 'failed', id, stage, error: said });
}

// small programs, each run on an instance of its own: the complexity line
// that each prints, and how long each took, from its instance to its result
function runPrograms(module, { id, programs }) {
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();
    const times = [];
    const costs = programs.map((text) => {
        const start = performance.now();
        const run = runLoopcost(module, encoder.encode(text));
        const cost = printedCost(run.status, decoder.decode(run.output));
        times.push(performance.now() - start);
        return cost;
    });
    self.postMessage({ type: 'costs', id, programs, costs, times });
}

function runProgram(module, { id, input }) {
    let told = 0;
    const run = runLoopcost(module, input, (offset) => {
        if (offset - told >= PROGRESS_STEP) {
            told = offset;
            self.postMessage({ type: 'progress', id, part: offset / input.length });
        }
    });
    const result = describeRun(input, run);
    // the report's bytes go over as they lie, without a copy
    const report = run.output;
    self.postMessage({ type: 'report', id, result, report: report.buffer, reportLength: report.length }, [report.buffer]);
}

const RUNS = { run: runProgram, programs: runPrograms };

// The runs wait for the module, and keep their order.
self.onmessage = async ({ data }) => {
    if (data.type === 'module') {
        compiled = compileModule(data.deflated);
        return;
    }
    try {
        RUNS[data.type](await compiled, data);
    } catch (thrown) {
        fail(data.id, thrown);
    }
};
self.addEventListener('unhandledrejection', (event) => {
    event.preventDefault();
    fail(null, event.reason);
});
self.postMessage({ type: 'ready' });
