// The playground's wiring: the program in an editor, one run of the real
// analyser in a worker for each pause in typing, and the model of that run
// (model.js) handed to every view, each of which alone writes its own
// elements: the report, the tree, the player, the plot, the costs beside
// the program, the messages under it and the status line. Nothing from a
// program, a file or a link is ever taken as markup.
import { createEditor, editorSelection, editorText, loadText, markLinked, markTerm, replaceText, selectRange, showRan, showRun } from '../editor/editor.js';
import { runModel } from '../run/model.js';
import { analyserWorker, createRunner } from '../workers/runner.js';
import { createStatus } from '../views/status.js';
import { createReportView } from '../views/reportview.js';
import { createTreeView } from '../views/treeview.js';
import { createPlayer } from '../views/player.js';
import { createPlotView } from '../views/plotview.js';
import { createMessages } from '../views/messages.js';
import { createCostView } from '../views/costview.js';
import { createWhyView } from '../views/whyview.js';
import { createExecView } from '../views/execview.js';
import { createExamples } from '../views/examples.js';
import { MAX_LINK_PROGRAM, askLink, createKeeper, exerciseFromLink, exerciseLink, programFromLink } from './links.js';
import { createExerciseView } from '../views/exerciseview.js';
import { EXERCISES, PROGRAM_START } from '../run/exercises.js';
import { nodeIdAt, termAt } from '../views/linked.js';
import { fromBase64 } from '../workers/bytes.js';

const DEBOUNCE_MS = 150;
// A tree of more nodes than this, and its walk, are drawn once typing
// pauses for TYPING_PAUSE_MS: drawing them between two keys would keep
// the keys waiting.
const QUICK_TREE_NODES = 300;
const TYPING_PAUSE_MS = 700;
const TREE_FOLLOWS = 'the tree of an earlier text, until typing pauses';
// A file opened or dropped goes into the editor when it is text of at most
// EDITOR_MAX_BYTES (its bytes, as UTF-8, are the editor's); a larger one,
// or one that is not UTF-8, runs as a file.
const EDITOR_MAX_BYTES = 2 * 1024 * 1024;

const $ = (id) => document.getElementById(id);
const assets = JSON.parse($('assets').textContent);
// the analyser's module, deflated (the workers inflate it), decoded when
// the first worker starts
let deflated = null;
const deflatedModule = () => (deflated ??= fromBase64(assets.module));
const workerUrl = URL.createObjectURL(new Blob([assets.worker], { type: 'text/javascript' }));

let shown = null;        // the model of the run shown
let atCursor = null;     // the node id of the statement at the editor's cursor
let debounce = 0;
let lastEdit = -Infinity;

const editor = createEditor($('program'), {
    label: 'Program',
    describedBy: 'keys',
    onEdit() {
        lastEdit = performance.now();
        costView.drop();
        clearTimeout(debounce);
        debounce = setTimeout(runEditor, DEBOUNCE_MS);
    },
    onCursor(node, span) {
        atCursor = node ? String(node.id) : null;
        markStatement(atCursor, shown, true);
        costView.showAtCursor(span ? span[0] : null);
    },
    onRun: () => runEditor(),
    onHover(node) {
        markStatement(node ? String(node.id) : atCursor, shown, node === null);
    },
});
const program = () => editor.state.doc;
const status = createStatus($('status'), program);

// Whether a model is of the editor's text as it stands.
const ofEditor = (model) => model.source.kind === 'editor' && model.source.doc === editor.state.doc;

const reportView = createReportView({ report: $('report'), note: $('report-note'), download: $('download') });
const treeView = createTreeView(
    { panel: $('tree'), fit: $('tree-fit'), zoomIn: $('tree-zoom-in'), zoomOut: $('tree-zoom-out'), binary: $('tree-binary') },
    { onPick: pickStatement },
);
const player = createPlayer({
    section: $('walk'), listing: $('walk-listing'), first: $('walk-first'), back: $('walk-back'), play: $('walk-play'),
    next: $('walk-next'), last: $('walk-last'), step: $('walk-step'), speed: $('walk-speed'), predict: $('walk-predict'),
    said: $('walk-said'), score: $('walk-score'), text: $('walk-text'), tree: $('tree'),
}, {
    onStep(states, node, model) {
        treeView.setStates(states);
        if (node)
            markStatement(String(node.id), model);
        else
            markStatement(atCursor, shown, true);
    },
});
const plotView = createPlotView({ growth: $('growth'), plot: $('plot') });
const messages = createMessages($('explain'), editor, {
    reference: $('reference'),
    onStart: () => replaceProgram(assets.examples.find((e) => e.name === assets.first).text),
});
const makeWorker = (onMessage, onFailure) => analyserWorker(workerUrl, deflatedModule, onMessage, onFailure);
const whyView = createWhyView($('why'), { onNotes: (model, warnings) => messages.addWarnings(model, warnings) });
const costView = createCostView($('cost-line'), editor, makeWorker, {
    onCosts(items, model) {
        whyView.addCosts(items, model);
        exerciseView.addCosts(items, model);
    },
    onFailure: (words) => status.say(`The costs beside the program could not be worked out: ${words}. The next edit tries again.`),
});
const execView = createExecView({
    section: $('exec'), n: $('exec-n'), said: $('exec-said'), cost: $('exec-cost'), total: $('exec-total'), note: $('exec-note'),
    first: $('exec-first'), back: $('exec-back'), play: $('exec-play'), next: $('exec-next'), last: $('exec-last'), step: $('exec-step'), speed: $('exec-speed'),
}, makeWorker, {
    onStep(node, model) {
        markStatement(node ? String(node.id) : atCursor, node ? model : shown, node === null);
    },
    onRan: (ran) => showRan(editor, ran),
    onFailure: (words) => status.say(`The run at a small n could not be costed: ${words}.`),
});
// The exercises: a cost exercise's program in the editor with its answers
// hidden (body's data-quiz) until it is answered or shown; a program
// exercise starts from an empty program.
const exerciseView = createExerciseView({
    list: document.querySelector('#exercises .exercise-list'), panel: $('exercise'), question: $('exercise-question'),
    answerRow: $('answer-row'), answer: $('answer'), check: $('check'), hint: $('hint'), more: $('hint-more'),
    reveal: $('exercise-reveal'), close: $('exercise-close'),
}, EXERCISES, {
    onOpen(exercise) {
        if (exercise.kind === 'cost')
            document.body.dataset.quiz = '';
        else
            delete document.body.dataset.quiz;
        replaceProgram(exercise.kind === 'cost' ? exercise.program : PROGRAM_START);
        $('exercise').scrollIntoView({ block: 'nearest' });
    },
    onReveal: () => delete document.body.dataset.quiz,
    onClose: () => delete document.body.dataset.quiz,
    onMarkTerm: (term) => markTermEverywhere(term),
});
// Copies a link, saying so, or where the browser does not let the page
// copy, saying the link.
async function copyLink(link, what) {
    try {
        await navigator.clipboard.writeText(link);
        status.say(`${what} is copied.`);
    } catch {
        status.say(`The browser did not let the page copy: ${what.toLowerCase()} is ${link}`);
    }
}
$('exercise-share').addEventListener('click', () => {
    const id = document.querySelector('#exercises [aria-current]')?.dataset.exercise;
    if (id)
        copyLink(exerciseLink(id), "The exercise's link");
    else
        askLink(editorText(editor)).then((link) => copyLink(link, "The exercise's link"));
});
$('exercise-make').addEventListener('click', async () => copyLink(await askLink(editorText(editor)), 'A link that asks what the program costs'));
const keeper = createKeeper(() => editorText(editor), (text) => status.sayStanding(text));

// The statement marked in every view: the one under the mouse or at the
// keyboard's focus in the tree or the report, else the one at the editor's
// cursor (byCursor); none while linking is switched off. A node's id is
// its place in its model's tree: each view marks it only if it shows that
// model.
const linkViews = $('link-views');
function markStatement(id, model, byCursor = false) {
    const marked = linkViews.checked ? id : null;
    // (the editor marks the cursor's statement from its own state)
    queueMicrotask(() => markLinked(editor, marked, model, linkViews.checked && byCursor));
    treeView.mark(marked, model);
    reportView.mark(marked, model);
    whyView.mark(marked, model);
}
linkViews.addEventListener('change', () => markStatement(atCursor, shown, true));
// A term under the mouse or at the focus (its heading in the sum, its
// entry in the plot's legend): its operations marked in every view.
function markTermEverywhere(term) {
    const marked = linkViews.checked ? term : null;
    markTerm(editor, marked);
    treeView.markTerm(marked);
    whyView.markTerm(marked);
    plotView.markTerm(marked);
}
for (const view of [$('why'), $('plot')]) {
    for (const type of ['mouseover', 'focusin'])
        view.addEventListener(type, (event) => markTermEverywhere(termAt(event)));
    view.addEventListener('mouseleave', () => markTermEverywhere(null));
}
for (const [view, modelOf] of [[$('tree'), () => treeView.model], [$('report'), () => shown], [$('why'), () => shown]]) {
    for (const type of ['mouseover', 'focusin']) {
        view.addEventListener(type, (event) => {
            const id = nodeIdAt(event);
            if (id !== null)
                markStatement(id, modelOf());
        });
    }
    view.addEventListener('mouseleave', () => markStatement(atCursor, shown, true));
}

// A statement picked in the tree: its words selected in the editor.
function pickStatement(node) {
    const treeModel = treeView.model;
    if (treeModel.source.kind !== 'editor') {
        status.say('Its words are in the file, not in the editor.');
        return;
    }
    const span = ofEditor(treeModel) ? treeModel.spans.get(node) : null;
    if (!ofEditor(treeModel)) {
        status.say('The program has changed since this tree was drawn.');
    } else if (span) {
        editor.focus();
        selectRange(editor, span[0], span[1]);
    }
}

const progress = $('progress');
const cancelButton = $('cancel');
const runner = createRunner(workerUrl, deflatedModule, {
    onStart() {
        performance.mark('run-start');
        reportView.setState('running');
        cancelButton.disabled = false;
    },
    onProgress(part) {
        progress.hidden = false;
        progress.value = part;
        status.say(`Analysing: ${Math.round(part * 100)} % read`);
    },
    onEnd() {
        progress.hidden = true;
        cancelButton.disabled = true;
    },
    onReport: finish,
    onFailure(words) {
        reportView.setState('failed');
        status.say(`The analyser failed: ${words}. The next edit, or Run, tries again.`);
    },
});

function run(input, source) {
    clearTimeout(debounce);
    costView.drop();
    runner.run(input, source);
}

function runEditor() {
    const text = editorText(editor);
    keeper.remember(text);
    run(new TextEncoder().encode(text), { kind: 'editor', text, doc: editor.state.doc });
}

function cancel() {
    if (runner.stop()) {
        reportView.setState('cancelled');
        status.say('Cancelled.');
    }
}

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

// A run's result: its model, shown. The report and the messages first;
// after the report is painted, the download and the costs; in the next
// task the plot, the tree (drawn a part at a time) and the player, unless
// another run is shown by then.
function finish(done, result, bytes) {
    const model = runModel(result, done.source, done.input);
    shown = model;
    const mine = ofEditor(model);
    reportView.show(model);
    const where = model.source.kind === 'file' ? `${model.source.name} (${(done.bytes / 1e6).toFixed(1)} MB): ` : '';
    const verdict = model.status === 0 ? 'analysed' : result.word ? 'stopped' : 'no report';
    status.say(`${where}${verdict} in ${Math.round(performance.now() - done.started)} ms`);
    messages.show(model, mine);
    exerciseView.show(model);
    if (model.parsed || !mine)
        showRun(editor, mine && model.tree ? model : null);
    requestAnimationFrame(() => setTimeout(async () => {
        performance.mark('report-painted');
        const fromFile = model.source.kind === 'file';
        performance.measure(fromFile ? 'file-to-report' : 'run-to-report', fromFile ? 'file-chosen' : 'run-start', 'report-painted');
        if (shown !== model)
            return;
        reportView.offerDownload(bytes);
        whyView.show(model);
        costView.show(model, ofEditor(model));
        await nextTask();
        if (shown !== model)
            return;
        plotView.show(model);
        showTree(model);
    }, 0));
}

// The tree and the walk of the run shown, a large one once typing pauses.
function showTree(model) {
    const large = model.tree !== null && model.tree.nodes.length > QUICK_TREE_NODES;
    const wait = large ? lastEdit + TYPING_PAUSE_MS - performance.now() : 0;
    if (wait > 0) {
        treeView.follows(TREE_FOLLOWS);
        player.follows(TREE_FOLLOWS);
        setTimeout(() => shown === model && showTree(model), wait);
        return;
    }
    treeView.show(model, () => {
        // the whole page now shows this run
        if (shown === model)
            reportView.setState('done');
    });
    player.show(model);
    execView.show(model);
}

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
    exerciseView.close();
    performance.mark('file-chosen');
    status.say(`Reading ${file.name}…`);
    file.arrayBuffer().then((buffer) => {
        const bytes = new Uint8Array(buffer);
        const text = editorTextOf(bytes);
        if (text === null)
            run(bytes, { kind: 'file', name: file.name });
        else
            replaceProgram(text);
    });
}

// Replaces the editor's whole text as one edit, as a paste would, so that
// Ctrl+Z brings the text before it back; then runs.
function replaceProgram(text) {
    replaceText(editor, text);
    runEditor();
}

createExamples({ menu: $('examples'), about: $('example-about'), reset: $('reset-example') }, assets.examples, {
    onLoad(text) {
        exerciseView.close();
        replaceProgram(text);
    },
    say: (text) => status.say(text),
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
cancelButton.addEventListener('click', cancel);
document.addEventListener('keydown', (event) => {
    if (event.defaultPrevented)
        return;
    if (event.key === 'Escape')
        cancel();
    // Ctrl+Enter runs from anywhere (the editor handles its own)
    if ((event.ctrlKey || event.metaKey) && event.key === 'Enter') {
        event.preventDefault();
        runEditor();
    }
});
$('copy-link').addEventListener('click', async () => {
    const text = editorText(editor);
    await keeper.remember(text);
    try {
        await navigator.clipboard.writeText(location.href);
        status.say(text.length <= MAX_LINK_PROGRAM ? 'Link copied.' : 'Link copied, without the program: it is too long for a link.');
    } catch {
        status.say('The browser did not let the page copy: copy the address bar instead.');
    }
});
window.addEventListener('hashchange', async () => {
    if (await openLinkedExercise())
        return;
    const linked = await programFromLink();
    if (linked?.failed)
        status.sayStanding(linked.failed);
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

const stored = keeper.stored();
// An exercise in the address opens in place of the program (a bundled one
// by its id, or a program asked about); true where one did.
async function openLinkedExercise() {
    const linked = await exerciseFromLink();
    if (linked?.failed)
        status.sayStanding(linked.failed);
    else if (linked?.id !== undefined)
        return exerciseView.open(linked.id);
    else if (linked?.program !== undefined)
        exerciseView.ask(linked.program);
    return linked?.program !== undefined;
}
programFromLink().then((linked) => {
    const text = linked?.program ?? stored ?? assets.examples.find((e) => e.name === assets.first)?.text ?? '';
    // the editor first, then the analyser's first run
    loadText(editor, text);
    if (linked?.failed)
        status.sayStanding(linked.failed);
    requestAnimationFrame(() => setTimeout(() => {
        // the editor holds its first program and has drawn it
        performance.mark('editable');
        openLinkedExercise().then((opened) => opened || runEditor());
    }, 0));
});
