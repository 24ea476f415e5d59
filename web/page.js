// The playground: the program in an editor, the analyser's report, its tree
// and its cost as n grows, all from one run of the real analyser in a
// worker. Nothing from a program, a file or a link is ever taken as markup.
import { complexityTerms, enclosingLoops, parentsOf, postorderOf, treeFromInorder } from './report.js';
import { drawTree } from './tree.js';
import { drawPlot, growthText } from './plot.js';
import { lineOf, statementSpans, wordsOf } from './source.js';
import { DRAWN_NODES } from './outcome.js';
import { knownWidth, noteElement } from './dom.js';
import { explainMessage } from './explain.js';
import { programWarnings } from './warnings.js';
import { createMarker, linkReport, moveAlongListings, statementAt } from './linked.js';
import { listingText, walkOrder, walkStates } from './walk.js';
import {
    createEditor, editorSelection, editorText, loadText, markLinked, markPair, replaceText, selectRange,
    showCosts, showDiagnostics, visibleRanges,
} from './editor.js';
import { costExplanation, costPrograms } from './costs.js';
import { TooLarge, base64url, deflate, fromBase64, fromBase64url, inflateAtMost } from './bytes.js';

const DEBOUNCE_MS = 150;
const PROGRESS_AFTER_MS = 300;
const MAX_LINK_PROGRAM = 32 * 1024;  // longer programs are not put in links
// A link holds the program compressed (deflate, base64url) under this key;
// links made with the program as plain text under the old key still open.
const LINK_KEY = 'z';
const PLAIN_LINK_KEY = 'program';

const $ = (id) => document.getElementById(id);
const report = $('report');
const statusLine = $('status');
const progress = $('progress');
const cancelButton = $('cancel');
const download = $('download');
const storageKey = `loopcost:${location.href.split('#')[0]}`;

const assets = JSON.parse($('assets').textContent);
// the analyser's module, deflated; the worker inflates it
const deflatedModule = fromBase64(assets.module);
const workerUrl = URL.createObjectURL(new Blob([assets.worker], { type: 'text/javascript' }));

let worker = null;
let runCount = 0;
let current = null;      // the run in progress: {id, input, source, started}
let shown = null;        // the run shown: {input, source, root, spans, nodeById, parents, loops, ...}
let debounce = 0;
let downloadUrl = null;
// Counts the editor's edits: a run of the editor's text knows the edit
// that it ran, so the page can tell whether the text is still that one.
let edits = 0;

const editor = createEditor($('program'), {
    label: 'Program',
    describedBy: 'keys',
    onEdit() {
        edits++;
        // the costs still to run are of a text that is gone
        costs.queue = [];
        clearTimeout(debounce);
        debounce = setTimeout(runEditor, DEBOUNCE_MS);
    },
    onCursor: () => markAtCursor(),
    onRun: () => runEditor(),
    onHover(position) {
        const node = position === null ? null : nodeAtPosition(position);
        markStatement(node ? String(node.id) : atCursor);
    },
});

// Whether the run shown is of the editor's text as it stands.
function showsEditor() {
    return shown !== null && shown.source.kind === 'editor' && shown.source.edit === edits;
}

// The status line: each run's verdict and what the page says of an action,
// after what stays said while the program is still the one it was said of
// (a link that could not be read, a browser that does not keep the
// program), so that no later verdict hides it.
let standing = null;  // {text, doc}: the editor's text it was said of
function say(text) {
    const note = standing !== null && standing.doc === editor.state.doc ? `${standing.text} ` : '';
    statusLine.textContent = `${note}${text}`;
}

// Says what stays said while the editor's text is as it is now.
function sayStanding(text) {
    standing = { text, doc: editor.state.doc };
    statusLine.textContent = text;
}

// What failed in an analyser's worker, in words, by the stage it failed at.
const FAILED = {
    start: 'its worker could not start',
    unpack: 'its module could not be unpacked',
    compile: 'its module did not compile',
    run: 'it stopped with an error',
};

// A worker with the analyser's module: its answers go to `onMessage`; a
// failure inside it ends it and goes to `onFailure(id, words)`, once (id
// null where the failure belongs to no message).
function analyserWorker(onMessage, onFailure) {
    let made = null;
    let started = false;
    let failed = false;
    const fail = (id, stage, error) => {
        if (failed)
            return;
        failed = true;
        made?.terminate();
        onFailure(id, `${FAILED[stage]} (${error})`);
    };
    try {
        made = new Worker(workerUrl);
    } catch (error) {
        queueMicrotask(() => fail(null, 'start', error));
        return { postMessage() {}, terminate() {} };
    }
    made.onmessage = ({ data }) => {
        if (data.type === 'ready')
            started = true;
        else if (data.type === 'failed')
            fail(data.id, data.stage, data.error);
        else if (!failed)
            onMessage(data);
    };
    made.onerror = (event) => {
        event.preventDefault();
        fail(null, started ? 'run' : 'start', event.message || 'the browser gave no reason');
    };
    made.onmessageerror = () => fail(null, 'run', 'a message could not be read');
    made.postMessage({ type: 'module', deflated: deflatedModule });
    return made;
}

function startWorker() {
    worker = analyserWorker((message) => {
        if (!current || message.id !== current.id)
            return;
        if (message.type === 'progress') {
            if (performance.now() - current.started > PROGRESS_AFTER_MS) {
                progress.hidden = false;
                progress.value = message.part;
                say(`Analysing: ${Math.round(message.part * 100)} % read`);
            }
            return;
        }
        finish(current, message.result, new Uint8Array(message.report, 0, message.reportLength));
    }, (id, words) => {
        worker = null;
        if (current)
            failRun(words);
    });
}

// Runs the analyser on the bytes; a run in progress is dropped.
function run(input, source) {
    clearTimeout(debounce);
    if (current)
        stopRun(null);
    if (!worker)
        startWorker();
    performance.mark('run-start');
    // (the length first: a file's bytes go over without a copy)
    current = { id: ++runCount, input, bytes: input.length, source, started: performance.now() };
    report.dataset.state = 'running';
    report.removeAttribute('data-status');
    cancelButton.disabled = false;
    worker.postMessage({ type: 'run', id: current.id, input }, source.kind === 'file' ? [input.buffer] : []);
}

// Ends the run in progress without a result: the worker goes, with the
// module instance it was running.
function stopRun(message) {
    worker.terminate();
    worker = null;
    endRun();
    if (message !== null) {
        report.dataset.state = 'cancelled';
        say(message);
    }
}

function endRun() {
    current = null;
    progress.hidden = true;
    cancelButton.disabled = true;
}

// Ends the run in progress, whose worker failed: nothing of it is shown,
// and the next run starts a worker of its own.
function failRun(words) {
    endRun();
    report.replaceChildren();
    report.removeAttribute('data-status');
    report.dataset.state = 'failed';
    say(`The analyser failed: ${words}. The next edit, or Run, tries again.`);
}

function runEditor() {
    const text = editorText(editor);
    remember(text);
    run(new TextEncoder().encode(text), { kind: 'editor', text, edit: edits });
}

// A file opened or dropped goes into the editor when it is text of at most
// EDITOR_MAX_BYTES (its bytes, as UTF-8, are the editor's); a larger one,
// or one that is not UTF-8, runs as a file.
const EDITOR_MAX_BYTES = 2 * 1024 * 1024;

function editorTextOf(bytes) {
    if (bytes.length > EDITOR_MAX_BYTES)
        return null;
    try {
        return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
    } catch {
        return null;
    }
}

function runFile(file) {
    performance.mark('file-chosen');
    say(`Reading ${file.name}…`);
    file.arrayBuffer().then((buffer) => {
        const bytes = new Uint8Array(buffer);
        const text = editorTextOf(bytes);
        if (text === null)
            run(bytes, { kind: 'file', name: file.name });
        else
            replaceProgram(text);
    });
}

function megabytes(bytes) {
    return `${(bytes / 1e6).toFixed(1)} MB`;
}

// The report's text, exactly the command's bytes; a report's complexity
// line, the answer, in an element of its own that wraps, so that it shows
// whole at any width (the listings keep their lines and scroll).
// The listings go in blocks of REPORT_BLOCK_LINES lines, which the browser
// lays out and paints only when they are scrolled near.
const REPORT_BLOCK_LINES = 64;

function showReport(status, text) {
    const lineEnd = text.indexOf('\n');
    if (status !== 0 || lineEnd < 0) {
        report.textContent = text;
        return;
    }
    const complexity = document.createElement('span');
    complexity.className = 'complexity';
    complexity.textContent = text.slice(0, lineEnd + 1);
    report.replaceChildren(complexity, ...reportBlocks(text.slice(lineEnd + 1)));
}

function reportBlocks(text) {
    const blocks = [];
    let at = 0;
    while (at < text.length) {
        let end = at;
        let lines = 0;
        while (lines < REPORT_BLOCK_LINES && end < text.length) {
            const next = text.indexOf('\n', end);
            end = next < 0 ? text.length : next + 1;
            lines++;
        }
        const block = document.createElement('span');
        block.className = 'report-block';
        block.style.setProperty('--lines', String(lines));
        block.textContent = text.slice(at, end);
        blocks.push(block);
        at = end;
    }
    return blocks;
}

function finish(done, result, bytes) {
    endRun();
    // the last run's tree stays until the report is painted: taking it
    // out costs more than painting around it
    treeView = null;
    showReport(result.status, result.shown);
    $('report-note').textContent = result.truncated
        ? `Shown: the first 1 MiB of a ${megabytes(result.reportBytes)} report. The whole report is in the download.`
        : '';
    download.hidden = true;
    report.dataset.status = String(result.status);
    const where = done.source.kind === 'file' ? `${done.source.name} (${megabytes(done.bytes)}): ` : '';
    const verdict = result.status === 0 ? 'analysed' : result.word ? 'stopped' : 'no report';
    say(`${where}${verdict} in ${Math.round(performance.now() - done.started)} ms`);
    shown = { input: done.input, source: done.source, root: null, spans: null, nodeById: null, truncated: result.truncated };
    marker.mark(null);
    markPair(editor, []);
    showMessage(result, done);
    // the report is painted first; the tree and the plot come in the next
    // task, unless another run has begun by then
    const fromFile = done.source.kind === 'file';
    const showing = shown;
    requestAnimationFrame(() => {
        setTimeout(async () => {
            performance.mark('report-painted');
            performance.measure(fromFile ? 'file-to-report' : 'run-to-report', fromFile ? 'file-chosen' : 'run-start', 'report-painted');
            if (shown !== showing)
                return;
            offerDownload(bytes);
            // every statement's cost, from the whole tree, where the report
            // is whole: its runs begin first, and the page draws the rest
            // while they go on
            if (result.listings?.postorder && showsEditor())
                startCosts(treeFromInorder(result.listings.inorder));
            else
                sendCostBatch();
            await nextTask();
            if (shown !== showing)
                return;
            showListings(result.listings, result.shown.startsWith('Syntax error') ? 'syntax' : 'other', result.offset, () => {
                // the whole page now shows this run
                if (shown === showing)
                    report.dataset.state = 'done';
            });
        }, 0);
    });
}

// Where a byte offset into the editor's input (its text as UTF-8) lies in
// the text. (A file's bytes went to the worker; they have no text here.)
function textOffset(input, byteOffset) {
    return new TextDecoder('utf-8', { ignoreBOM: true }).decode(input.subarray(0, byteOffset)).length;
}

// The two words of the text before the offset.
function wordsBefore(text, at) {
    const before = text.slice(0, at);
    return wordsOf(before).slice(-2).map(([start, end]) => before.slice(start, end));
}

// A run without a report: its message and what it means, in the line
// below the editor and, for the editor's text, underlined at its word (at
// the end of the program for a diagnostic there). A report clears both.
function showMessage(result, done) {
    const explain = $('explain');
    const ofEditor = done.source.kind === 'editor' && done.source.edit === edits;
    if (result.status === 0) {
        explain.textContent = '';
        explain.dataset.kind = '';
        if (ofEditor)
            showDiagnostics(editor, []);
        return;
    }
    const message = result.shown.trim();
    let where = null;
    if (ofEditor && result.word) {
        const from = textOffset(done.input, result.word[0]);
        where = [from, from + textOffset(done.input.subarray(result.word[0]), result.word[1] - result.word[0])];
    }
    const meaning = explainMessage(result.shown, where ? wordsBefore(done.source.text, where[0]) : []);
    const line = where ? `Line ${lineOf(done.source.text, where[0])}: ` : '';
    explain.textContent = `${line}${message}${meaning ? `\n${meaning}` : ''}`;
    explain.dataset.kind = 'error';
    if (ofEditor)
        showDiagnostics(editor, where ? [{ from: where[0], to: where[1], severity: 'error', message: meaning ? `${message} ${meaning}` : message }] : []);
}

// The statement marked in every view: the one under the mouse or at the
// keyboard's focus in the tree or the report, else the one at the editor's
// cursor; none while linking is switched off.
// The node whose words stand for a node's: a list node's are its
// statement's.
function wordsNode(node) {
    return node.kind === 'list' ? node.stmt : node;
}

const marker = createMarker([$('tree'), report], (id) => {
    const node = id === null || !showsEditor() ? null : shown.nodeById?.get(id);
    const span = node ? shown.spans?.get(wordsNode(node)) : null;
    markLinked(editor, span ? [span] : []);
    // marked from another view: its node into the tree's panel
    if (id !== null && !$('tree').matches(':hover'))
        treeView?.reveal(id);
});
const linkViews = $('link-views');
let atCursor = null;

function markStatement(id) {
    marker.mark(linkViews.checked ? id : null);
}

// The innermost statement at a position of the editor's text, where the
// run shown is of that text.
function nodeAtPosition(position) {
    return showsEditor() && shown.spans ? statementAt(shown.spans, position) : null;
}

function nodeIdAt(event) {
    const element = event.target.closest?.('[data-node]');
    return element ? element.dataset.node : null;
}

moveAlongListings(report);
for (const view of [$('tree'), report]) {
    view.addEventListener('mouseover', (event) => {
        const id = nodeIdAt(event);
        if (id !== null)
            markStatement(id);
    });
    view.addEventListener('focusin', (event) => {
        const id = nodeIdAt(event);
        if (id !== null)
            markStatement(id);
    });
    view.addEventListener('mouseleave', () => markStatement(atCursor));
}

// The statement at the editor's cursor, and the LOOP and END of the
// innermost loop around it, where the program shown is the editor's text.
function markAtCursor() {
    const position = editorSelection(editor).to;
    const node = nodeAtPosition(position);
    atCursor = node ? String(node.id) : null;
    markStatement(atCursor);
    showCostAtCursor(node);
    const loop = node && node.kind !== 'loop' ? shown.loops.get(node) : node;
    const span = loop ? shown.spans.get(loop) : null;
    markPair(editor, span ? [[span[0], span[0] + 'LOOP'.length], [span[1] - 'END'.length, span[1]]] : []);
}
linkViews.addEventListener('change', () => markStatement(atCursor));

// The most warnings said at once; the rest are counted.
const SHOWN_WARNINGS = 5;

// Warnings about the program shown, which gave a report: under the editor.
function showWarnings(offset) {
    const text = shown.source.text;
    const headers = lineUpWords();
    const readUpTo = textOffset(shown.input, offset);
    const warnings = programWarnings(text, headers, readUpTo);
    const lines = warnings.slice(0, SHOWN_WARNINGS).map((w) => `Warning: ${w.text}`);
    if (warnings.length > SHOWN_WARNINGS)
        lines.push(`and ${warnings.length - SHOWN_WARNINGS} more warnings.`);
    const explain = $('explain');
    explain.textContent = lines.join('\n');
    explain.dataset.kind = warnings.length > 0 ? 'warning' : '';
    if (showsEditor()) {
        showDiagnostics(editor, warnings.map((w) => ({ from: w.from, to: w.to, severity: 'warning', message: w.text })));
        markAtCursor();
    }
}

// Lines the tree shown up with the editor's words: each statement's words
// (shown.spans). Returns each statement's count or cost word.
function lineUpWords() {
    const headers = new Map();
    shown.spans = statementSpans(shown.root, wordsOf(shown.source.text), headers);
    return headers;
}

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

// The whole report as a download.
function offerDownload(bytes) {
    if (downloadUrl)
        URL.revokeObjectURL(downloadUrl);
    downloadUrl = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    download.href = downloadUrl;
    download.hidden = false;
}

// The plot, then the tree, drawn a part at a time, then the listings'
// entries linked to it and the warnings, each in a task of its own, so that
// the page stays quick to answer; whenDone() once all are shown, unless
// another run is shown by then.
function showListings(listings, status, offset, whenDone) {
    const tree = $('tree');
    const plot = $('plot');
    if (!listings) {
        // a run that ended at a syntax error did not parse; one that ended
        // at the nesting limit or out of memory did, but has no report
        const why = status === 'syntax' ? 'the program did not parse' : 'the run gave no report';
        tree.replaceChildren(noteElement(`No tree: ${why}.`));
        plot.replaceChildren(noteElement(`No cost: ${why}.`));
        $('growth').textContent = '';
        setWalkTree(null, `No walk: ${why}.`);
        whenDone();
        return;
    }
    const terms = complexityTerms(listings.complexity);
    $('growth').textContent = growthText(terms);
    drawPlot(plot, terms, knownWidth(plot));
    const rebuilt = treeFromInorder(listings.inorder, DRAWN_NODES);
    shown.root = rebuilt.root;
    if (rebuilt.complete && listings.postorder && postorderOf(rebuilt.root).join('\n') !== listings.postorder.join('\n')) {
        tree.replaceChildren(noteElement('The listings do not agree on the tree; it is not drawn.'));
        setWalkTree(null, 'No walk: the tree is not drawn.');
        whenDone();
        return;
    }
    shown.notDrawn = listings.nodes - rebuilt.nodes.length;
    const showing = shown;
    shown.nodeById = new Map(rebuilt.nodes.map((node) => [String(node.id), node]));
    shown.parents = parentsOf(rebuilt.nodes);
    shown.loops = enclosingLoops(rebuilt.nodes);
    setWalkTree(rebuilt);
    treeView = drawTree(tree, rebuilt.root, treeOptions(() => {
        if (shown !== showing)
            return;
        showWalkStates();
        if (rebuilt.complete && !shown.truncated)
            linkReport(report, report.textContent, rebuilt);
        if (rebuilt.complete && showsEditor())
            showWarnings(offset);
        whenDone();
    }));
}

function treeOptions(onDrawn) {
    return { notDrawn: shown.notDrawn, onPick: pickStatement, binary: binaryTree.checked, width: knownWidth($('tree')), onDrawn };
}

// The tree's drawing: fitted, zoomed, and redrawn in the other shape. Its
// panel's width and the plot's are known before anything is drawn.
knownWidth($('tree'));
knownWidth($('plot'));
let treeView = null;
const binaryTree = $('tree-binary');
binaryTree.addEventListener('change', () => {
    if (shown?.root)
        treeView = drawTree($('tree'), shown.root, treeOptions(() => {
            showWalkStates();
            markStatement(atCursor);
        }));
});
$('tree-fit').addEventListener('click', () => treeView?.fit());
$('tree-zoom-in').addEventListener('click', () => treeView?.zoom(1.25));
$('tree-zoom-out').addEventListener('click', () => treeView?.zoom(0.8));

// The cost gutter. Every statement's sub-programs run in a worker of their
// own, a batch at a time, those of the lines in view first and the rest
// after them; what each prints is kept by the sub-program's text, so that a
// text runs once. A new run or an edit drops the batches not yet sent; the
// gutter shows only the statements of the run shown.
const COST_BATCH = 64;
const printed = new Map();
const costs = { worker: null, queue: [], busy: false, items: [], shownRun: null, drawn: 0, id: 0, visible: null, visibleLeft: 0, byFrom: new Map() };

function startCostWorker() {
    costs.worker = analyserWorker(({ programs, costs: lines, times }) => {
        programs.forEach((program, i) => printed.set(program, lines[i]));
        // each sub-program's run in the worker, for the page's benchmark
        const now = performance.now();
        for (const ms of times)
            performance.measure('sub-program-run', { start: now - ms, duration: ms });
        costs.busy = false;
        scheduleCostGutter();
        sendCostBatch();
    }, (id, words) => {
        // the costs stop; the next run's start a worker of their own
        costs.worker = null;
        costs.busy = false;
        costs.queue = [];
        say(`The costs beside the program could not be worked out: ${words}. The next edit tries again.`);
    });
}

// Sends the next batch, unless one is out or a run is in progress (which
// has the processor first; sending goes on once its report is painted).
// The lines in view go as a batch of their own.
function sendCostBatch() {
    if (costs.busy || current || costs.queue.length === 0)
        return;
    const batch = [];
    const size = costs.visibleLeft > 0 ? costs.visibleLeft : COST_BATCH;
    while (batch.length < size && costs.queue.length > 0) {
        const program = costs.queue.shift();
        costs.visibleLeft--;
        if (!printed.has(program) && !batch.includes(program))
            batch.push(program);
    }
    if (batch.length === 0) {
        sendCostBatch();
        return;
    }
    costs.busy = true;
    costs.worker.postMessage({ type: 'programs', id: ++costs.id, programs: batch });
}

function programsOf(item) {
    return item.body === null ? [item.cost, item.adds] : [item.cost, item.adds, item.body];
}

function startCosts({ root, nodes }) {
    const text = shown.source.text;
    costs.items = costPrograms(text, statementSpans(root, wordsOf(text)), enclosingLoops(nodes));
    costs.shownRun = shown;
    costs.byFrom = new Map(costs.items.map((item) => [item.from, item]));
    costs.drawn = -1;
    if (!costs.worker)
        startCostWorker();
    const ranges = visibleRanges(editor);
    const inView = (item) => ranges.some(([a, b]) => item.from >= a && item.from <= b);
    const visible = costs.items.filter(inView);
    const rest = costs.items.filter((item) => !inView(item));
    costs.queue = [...visible.flatMap(programsOf), ...rest.flatMap(programsOf)];
    costs.visible = visible;
    costs.visibleLeft = visible.flatMap(programsOf).length;
    showCostGutter();
    sendCostBatch();
}

// The gutter is drawn again when the lines in view are all known, when
// every statement is, and between them at most every COST_REDRAW_MS: a
// long program's gutter holds many markers.
const COST_REDRAW_MS = 250;
let costFrame = 0;
let costDrawnAt = 0;
function scheduleCostGutter() {
    if (!costFrame)
        costFrame = requestAnimationFrame(() => {
            costFrame = 0;
            showCostGutter();
        });
}

// The statements whose cost and addition are known, in the gutter, while
// the run shown is still of the editor's text.
function showCostGutter() {
    if (costs.shownRun !== shown || !showsEditor() || current)
        return;
    const isKnown = (item) => printed.has(item.cost) && printed.has(item.adds);
    const visibleDone = costs.visible !== null && costs.visible.every(isKnown);
    const allDone = costs.queue.length === 0 && !costs.busy;
    if (!visibleDone && !allDone && performance.now() - costDrawnAt < COST_REDRAW_MS)
        return;
    if (visibleDone) {
        performance.mark('costs-visible');
        costs.visible = null;
    }
    const known = costs.items.filter(isKnown);
    if (known.length === costs.drawn && known.length !== 0)
        return;
    costDrawnAt = performance.now();
    costs.drawn = known.length;
    showCosts(editor, known.map((item) => ({ from: item.from, cost: printed.get(item.cost) ?? 'no report', adds: printed.get(item.adds) ?? 'no report' })));
    if (known.length === costs.items.length) {
        performance.mark('costs-shown');
        if (document.activeElement === editor.contentDOM)
            markAtCursor();
    }
}

// The tooltip of a cost in the gutter: what the statement costs and adds,
// and why, on hover or focus.
const costTip = document.createElement('div');
costTip.id = 'cost-tip';
costTip.setAttribute('role', 'tooltip');
costTip.hidden = true;
document.body.append(costTip);

function showCostTip(marker) {
    const item = costs.byFrom.get(Number(marker.dataset.from));
    if (!item || printed.get(item.cost) !== marker.dataset.cost || printed.get(item.adds) !== marker.dataset.adds)
        return;
    costTip.replaceChildren(...costExplanation(item, printed).map((line) => {
        const p = document.createElement('p');
        p.textContent = line;
        return p;
    }));
    costTip.hidden = false;
    const box = marker.getBoundingClientRect();
    costTip.style.left = `${Math.round(box.right + window.scrollX + 6)}px`;
    costTip.style.top = `${Math.round(box.top + window.scrollY)}px`;
    marker.setAttribute('aria-describedby', 'cost-tip');
}

function hideCostTip() {
    costTip.hidden = true;
}

const editorElement = $('program');
editorElement.addEventListener('mouseover', (event) => {
    const marker = event.target.closest?.('.lc-cost');
    if (marker)
        showCostTip(marker);
});
editorElement.addEventListener('mouseout', (event) => {
    if (event.target.closest?.('.lc-cost'))
        hideCostTip();
});

// From the keyboard: the cost of the statement at the editor's cursor, and
// why, in the line below the editor (the gutter is not in the tab order).
function showCostAtCursor(node) {
    const line = $('cost-line');
    const span = node && costs.shownRun === shown ? shown.spans.get(node) : null;
    const item = span ? costs.byFrom.get(span[0]) : null;
    line.textContent = item && printed.has(item.cost) && printed.has(item.adds) ? costExplanation(item, printed).join(' ') : '';
}
document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape')
        hideCostTip();
});

// The player: a listing walked step by step over the tree shown, whole.
const walk = { order: [], parents: new Map(), k: 0, timer: 0, right: 0, asked: 0, nodes: null, root: null };
const walkControls = ['walk-first', 'walk-back', 'walk-play', 'walk-next', 'walk-last', 'walk-step', 'walk-listing', 'walk-predict', 'walk-speed'].map($);
const walkStep = $('walk-step');

function setWalkTree(rebuilt, why = null) {
    stopPlaying();
    const whole = rebuilt && rebuilt.complete;
    walk.root = whole ? rebuilt.root : null;
    walk.nodes = whole ? rebuilt.nodes : null;
    walk.parents = whole ? shown.parents : new Map();
    walk.right = 0;
    walk.asked = 0;
    $('walk-score').textContent = '';
    for (const control of walkControls)
        control.disabled = !whole;
    if (!whole) {
        walk.order = [];
        $('walk-text').textContent = '';
        $('walk-said').textContent = why ?? `No walk: the tree has more than ${DRAWN_NODES.toLocaleString('en')} nodes, and only its top is drawn.`;
        return;
    }
    setWalkOrder();
}

function setWalkOrder() {
    walk.order = walkOrder(walk.root, walk.nodes, $('walk-listing').value);
    walkStep.max = String(walk.order.length);
    showStep(0);
}

// The line of a node's words in the editor: a list node's are its
// statement's.
function lineOfNode(node) {
    if (!showsEditor() || !shown.spans)
        return null;
    const span = shown.spans.get(wordsNode(node));
    return span ? lineOf(shown.source.text, span[0]) : null;
}

function showStep(k) {
    walk.k = Math.max(0, Math.min(walk.order.length, k));
    walkStep.value = String(walk.k);
    $('walk-text').textContent = listingText(walk.order.slice(0, walk.k).map((node) => node.label));
    const total = walk.order.length;
    if (walk.k === 0) {
        $('walk-said').textContent = `step 0 of ${total}: nothing listed yet.`;
        markStatement(null);
    } else {
        const node = walk.order[walk.k - 1];
        const line = lineOfNode(node);
        $('walk-said').textContent = `entry ${walk.k} of ${total}: ${node.label}${line === null ? '' : ` (line ${line})`}`;
        markStatement(String(node.id));
    }
    showWalkStates();
    if (walk.k === total)
        stopPlaying();
}

// The walk's states on the tree's nodes (data-walk); none before the
// first step is taken or once the player is reset.
function showWalkStates() {
    const states = walk.order.length > 0 ? walkStates(walk.order, walk.parents, walk.k) : new Map();
    const byId = new Map([...states].map(([node, state]) => [String(node.id), state]));
    for (const element of $('tree').querySelectorAll('[data-node]')) {
        const state = byId.get(element.dataset.node);
        if (state)
            element.dataset.walk = state;
        else
            delete element.dataset.walk;
    }
    const current = $('tree').querySelector('[data-walk="current"]');
    if (current)
        treeView?.reveal(current.dataset.node);
}

function stopPlaying() {
    clearInterval(walk.timer);
    walk.timer = 0;
    $('walk-play').textContent = 'Play';
    $('walk-play').setAttribute('aria-pressed', 'false');
}

function play() {
    if (walk.timer) {
        stopPlaying();
        return;
    }
    if (walk.k === walk.order.length)
        showStep(0);
    $('walk-play').textContent = 'Pause';
    $('walk-play').setAttribute('aria-pressed', 'true');
    walk.timer = setInterval(() => showStep(walk.k + 1), Number($('walk-speed').value));
}

$('walk-first').addEventListener('click', () => showStep(0));
$('walk-back').addEventListener('click', () => showStep(walk.k - 1));
$('walk-next').addEventListener('click', () => showStep(walk.k + 1));
$('walk-last').addEventListener('click', () => showStep(walk.order.length));
$('walk-play').addEventListener('click', play);
$('walk-speed').addEventListener('change', () => {
    if (walk.timer) {
        stopPlaying();
        play();
    }
});
walkStep.addEventListener('input', () => showStep(Number(walkStep.value)));
$('walk-listing').addEventListener('change', () => {
    stopPlaying();
    setWalkOrder();
});
$('walk').addEventListener('keydown', (event) => {
    // the slider and the menus move with the arrow keys of their own
    if (event.target === walkStep || event.target.tagName === 'SELECT')
        return;
    if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
        event.preventDefault();
        showStep(walk.k + (event.key === 'ArrowRight' ? 1 : -1));
    }
});
// Predict: a click on a node in the tree is a guess at the next entry; the
// page says whether it was right, then lists it.
$('walk-predict').addEventListener('change', () => {
    walk.right = 0;
    walk.asked = 0;
    $('walk-score').textContent = $('walk-predict').checked ? 'Click the node that the listing names next.' : '';
});
$('tree').addEventListener('click', (event) => {
    if (!$('walk-predict').checked || walk.order.length === 0)
        return;
    const element = event.target.closest?.('[data-node]');
    if (!element)
        return;
    event.stopPropagation();
    if (walk.k === walk.order.length) {
        $('walk-score').textContent = `The walk is done: ${walk.right} of ${walk.asked} right.`;
        return;
    }
    const next = walk.order[walk.k];
    walk.asked++;
    const right = String(next.id) === element.dataset.node;
    if (right)
        walk.right++;
    showStep(walk.k + 1);
    $('walk-score').textContent = `${right ? 'Right' : `Not that one: it was ${next.label}`}. ${walk.right} of ${walk.asked} right.`;
}, true);

// A statement picked in the tree: its words selected in the editor.
function pickStatement(node) {
    if (shown.source.kind !== 'editor') {
        say('Its words are in the file, not in the editor.');
        return;
    }
    if (!showsEditor()) {
        say('The program has changed since this tree was drawn.');
        return;
    }
    // lined up with the words when first asked for
    if (!shown.spans)
        lineUpWords();
    const span = shown.spans.get(node);
    if (!span)
        return;
    editor.focus();
    selectRange(editor, span[0], span[1]);
}

async function linkOf(text) {
    const base = location.href.split('#')[0];
    if (text.length > MAX_LINK_PROGRAM)
        return base;
    const packed = await deflate(new TextEncoder().encode(text));
    return `${base}#${LINK_KEY}=${base64url(packed)}`;
}

// The program in the address (for sharing) and in local storage (for a
// reload or a closed tab). A browser that does not keep it is said once.
let storageRefused = false;
let linking = Promise.resolve();
function remember(text) {
    try {
        localStorage.setItem(storageKey, text);
    } catch {
        if (!storageRefused)
            sayStanding('This browser does not keep the program (its storage is full or off): copy the link to keep it.');
        storageRefused = true;
    }
    // the links are made in order, so that the last one stands
    linking = linking.then(() => linkOf(text)).then((link) => {
        if (editorText(editor) === text)
            history.replaceState(null, '', link);
    });
    return linking;
}

// The program that the address holds: {program}, or {failed: why} in
// words, or null for an address without one. A link holds at most what the
// page puts in one; past that it is not read further.
const LINK_TOO_LARGE = `The link is too large: a link holds a program of at most ${MAX_LINK_PROGRAM / 1024} K characters. The page keeps the program it had.`;
async function programFromLink() {
    const hash = location.hash.slice(1);
    let program = null;
    try {
        if (hash.startsWith(`${LINK_KEY}=`)) {
            const packed = fromBase64url(hash.slice(LINK_KEY.length + 1));
            // (at most three bytes of UTF-8 a character)
            program = new TextDecoder().decode(await inflateAtMost(packed, 3 * MAX_LINK_PROGRAM));
        } else if (hash.startsWith(`${PLAIN_LINK_KEY}=`)) {
            program = decodeURIComponent(hash.slice(PLAIN_LINK_KEY.length + 1));
        } else {
            return null;
        }
    } catch (error) {
        return { failed: error instanceof TooLarge ? LINK_TOO_LARGE : 'The link does not hold a program that can be read. The page keeps the program it had.' };
    }
    return program.length > MAX_LINK_PROGRAM ? { failed: LINK_TOO_LARGE } : { program };
}

// The program the page opens with: not an edit to undo.
function loadProgram(text) {
    loadText(editor, text);
    runEditor();
}

// Replaces the editor's whole text as one edit, as a paste would, so that
// Ctrl+Z brings the text before it back; then runs.
function replaceProgram(text) {
    replaceText(editor, text);
    runEditor();
}

const examples = $('examples');
for (const example of assets.examples) {
    const option = document.createElement('option');
    option.value = example.name;
    option.textContent = example.name;
    examples.append(option);
}
// The example last loaded, for "Reset to the example".
let loadedExample = null;
const resetButton = $('reset-example');

// What the example in the menu shows, under the menu; a word in backquotes
// is code.
function showAbout(example) {
    const about = $('example-about');
    about.replaceChildren();
    if (!example)
        return;
    example.about.split('`').forEach((piece, i) => {
        if (i % 2 === 0) {
            about.append(piece);
        } else {
            const code = document.createElement('code');
            code.textContent = piece;
            about.append(code);
        }
    });
}
const menuExample = () => assets.examples.find((e) => e.name === examples.value);
function chooseExample() {
    const example = menuExample();
    showAbout(example);
    if (!example)
        return;
    loadedExample = example;
    resetButton.disabled = false;
    replaceProgram(example.text);
}
// The arrow keys move through the menu without loading: a choice is a
// click in the open menu, or Enter.
let browsingByKeys = false;
examples.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
        event.preventDefault();
        browsingByKeys = false;
        chooseExample();
    } else if (event.key.startsWith('Arrow') || event.key === 'Home' || event.key === 'End' || event.key.length === 1) {
        browsingByKeys = true;
    }
});
examples.addEventListener('change', () => {
    if (browsingByKeys) {
        showAbout(menuExample());
        say('Press Enter to load the example.');
        return;
    }
    chooseExample();
});
examples.addEventListener('pointerdown', () => {
    browsingByKeys = false;
});
resetButton.addEventListener('click', () => {
    if (loadedExample)
        replaceProgram(loadedExample.text);
});

$('file').addEventListener('change', (event) => {
    const [file] = event.target.files;
    if (file)
        runFile(file);
});
document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    const [file] = event.dataTransfer.files;
    if (file)
        runFile(file);
});

$('run').addEventListener('click', runEditor);
cancelButton.addEventListener('click', () => current && stopRun('Cancelled.'));
document.addEventListener('keydown', (event) => {
    if (event.defaultPrevented)
        return;
    if (event.key === 'Escape' && current)
        stopRun('Cancelled.');
    // Ctrl+Enter runs from anywhere (the editor handles its own)
    if ((event.ctrlKey || event.metaKey) && event.key === 'Enter') {
        event.preventDefault();
        runEditor();
    }
});
$('copy-link').addEventListener('click', async () => {
    const text = editorText(editor);
    await remember(text);
    try {
        await navigator.clipboard.writeText(location.href);
        say(text.length <= MAX_LINK_PROGRAM ? 'Link copied.' : 'Link copied, without the program: it is too long for a link.');
    } catch {
        say('The browser did not let the page copy: copy the address bar instead.');
    }
});
window.addEventListener('hashchange', async () => {
    const linked = await programFromLink();
    if (linked?.failed)
        sayStanding(linked.failed);
    else if (linked !== null && linked.program !== editorText(editor))
        replaceProgram(linked.program);
});

// The page's interface, for tests and for a page that embeds this one.
window.loopcost = {
    // replaces the editor's text as a paste would, and runs
    setProgram(text) {
        replaceProgram(String(text));
    },
    program() {
        return editorText(editor);
    },
    // the main selection, in UTF-16 units of the text
    selection() {
        return editorSelection(editor);
    },
};

let stored = null;
try {
    stored = localStorage.getItem(storageKey);
} catch {
    stored = null;
}
programFromLink().then((linked) => {
    const text = linked?.program ?? stored ?? assets.examples.find((e) => e.name === assets.first)?.text ?? '';
    loadProgram(text);
    if (linked?.failed)
        sayStanding(linked.failed);
});
