// The page's worker: runs the analyser on a program's bytes, away from the
// page, and hands back what the page shows. The module comes deflated; it is
// inflated and compiled once, and each run gets a fresh instance.
//
// Every message has a `type`. From the page:
//   {type: 'module', deflated}      the analyser's module, first
//   {type: 'run', id, input}        a program's bytes: its report
//   {type: 'statements', id, text, inorder, first, part}
//                                   a program and its report's inorder
//                                   listing: every statement's costs, those
//                                   that start in the ranges `first` first;
//                                   `part` [k, m]: of the statements in that
//                                   order, the k-th of every m, where m
//                                   workers share them
//   {type: 'drop'}                  the statements' costs not yet run: none
//   {type: 'print', id, programs}   programs' texts: what each costs
// To the page:
//   {type: 'ready'}                 the worker's script has started
//   {type: 'progress', id, part}    the part of a run's input read
//   {type: 'report', id, result, report, reportLength}
//   {type: 'costs', id, items, times, first, done}
//                                   a batch of statements' costs, each
//                                   {from, kind, cost, adds, count, listed,
//                                   power, lines}; `first` on
//                                   the batch of the ranges asked first,
//                                   `done` on the last
//   {type: 'printed', id, lines}    each program's complexity line without
//                                   its lead, null where it gave no report
//   {type: 'failed', id, stage, error}  nothing more comes for that id;
//       stage 'unpack', 'compile' or 'run', id null where no message is known
import { runLoopcost } from './wasi.js';
import { describeRun } from '../run/outcome.js';
import { enclosingLoops, labelNumber, printedCost, treeFromInorder } from '../run/report.js';
import { NO_REPORT, costExplanation, costPrograms } from '../run/costs.js';
import { statementSpans, wordsOf } from '../run/source.js';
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

// The statements' costs: each statement's sub-programs run on an instance
// of their own, what each prints kept by the sub-program's text, so that a
// text runs once. A batch at a time, with a task between two, so that a
// new program or a drop is taken at once.
const COST_BATCH = 32;  // statements
const printed = new Map();
const statements = { id: null, queue: [], at: 0, first: 0, module: null, timer: 0 };

function runPrograms(module, programs, times) {
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();
    for (const text of programs) {
        if (printed.has(text))
            continue;
        const start = performance.now();
        const run = runLoopcost(module, encoder.encode(text));
        printed.set(text, printedCost(run.status, decoder.decode(run.output)));
        times.push(performance.now() - start);
    }
}

function costBatch() {
    statements.timer = 0;
    const { id, queue, first, at } = statements;
    // the statements asked for first go as the first batch
    const end = at < first ? first : Math.min(queue.length, at + COST_BATCH);
    const batch = queue.slice(at, end);
    const times = [];
    try {
        for (const item of batch) {
            // an operation's own cost is its label's figure, which the
            // analyser prints as it prints a complexity line's constant
            if (item.node.kind === 'op' && !printed.has(item.cost))
                printed.set(item.cost, labelNumber(item.node.label));
            runPrograms(statements.module, item.body === null ? [item.cost, item.adds] : [item.cost, item.adds, item.body], times);
        }
    } catch (thrown) {
        fail(id, thrown);
        return;
    }
    const items = batch.map((item) => ({
        from: item.from,
        kind: item.node.kind,
        cost: printed.get(item.cost) ?? NO_REPORT,
        adds: printed.get(item.adds) ?? NO_REPORT,
        count: item.count,
        listed: labelNumber(item.node.label),
        power: item.power,
        lines: costExplanation(item, printed),
    }));
    statements.at = end;
    const done = end === queue.length;
    self.postMessage({ type: 'costs', id, items, times, first: at === 0, done });
    if (!done)
        statements.timer = setTimeout(costBatch, 0);
}

function startStatements(module, { id, text, inorder, first, part: [k, m] }) {
    const { root, nodes } = treeFromInorder(inorder);
    const items = costPrograms(text, statementSpans(root, wordsOf(text)), enclosingLoops(nodes));
    const inFirst = (item) => first.some(([a, b]) => item.from >= a && item.from <= b);
    const seen = items.filter(inFirst);
    const mine = (item, i) => i % m === k;
    clearTimeout(statements.timer);
    Object.assign(statements, {
        id, queue: [...seen, ...items.filter((item) => !inFirst(item))].filter(mine), at: 0, first: seen.filter(mine).length, module,
    });
    costBatch();
}

function dropStatements() {
    clearTimeout(statements.timer);
    Object.assign(statements, { id: null, queue: [], at: 0, first: 0, timer: 0 });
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

function printPrograms(module, { id, programs }) {
    runPrograms(module, programs, []);
    self.postMessage({ type: 'printed', id, lines: programs.map((text) => printed.get(text)) });
}

const RUNS = { run: runProgram, statements: startStatements, drop: dropStatements, print: printPrograms };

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
