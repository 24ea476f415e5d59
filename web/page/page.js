// The playground's wiring: the page's store (store/), the views that
// render from it (views/, the editor in editor/), and the analyser's
// workers (workers/), connected. A run's result goes one way: the worker's
// answer becomes the run's model (run/model.js), the store shows it, and
// every view renders what it shows of it. Nothing from a program, a file
// or a link is ever taken as markup.
import { createStore } from '../store/store.js';
import { actions, initialState } from '../store/actions.js';
import { diagnosticsPart, editorPagePart } from '../store/derive.js';
import { LOAD_PART, createEditor, editorSelection, editorText, loadText, visibleRanges } from '../editor/editor.js';
import { runModel } from '../run/model.js';
import { EXERCISES } from '../run/exercises.js';
import { sizeText } from '../run/sizes.js';
import { analyserWorker, createRunner } from '../workers/runner.js';
import { fromBase64 } from '../workers/bytes.js';
import { afterPaint } from '../views/dom.js';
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
import { createExerciseView } from '../views/exerciseview.js';
import { createRunControls } from '../views/runcontrols.js';
import { createReference } from '../views/reference.js';
import { createLinking } from '../views/linking.js';
import { createFiles } from '../views/files.js';
import { createSharing } from '../views/sharing.js';
import { createTourView } from '../views/tour.js';
import { createTabs } from '../views/tabs.js';
import { addressHasProgram, createKeeper, exerciseFromLink, lessonFromLink, programFromLink } from './links.js';
import { LESSONS } from '../run/lessons.js';

performance.mark('page-script');

// A pause in typing this long runs the program.
const DEBOUNCE_MS = 150;

const $ = (id) => document.getElementById(id);
const assets = JSON.parse($('assets').textContent);
const firstExample = assets.examples.find((e) => e.name === assets.first)?.text ?? '';
// the analyser's module, deflated (the workers inflate it), decoded when
// the first worker starts
let deflated = null;
const deflatedModule = () => (deflated ??= fromBase64(assets.module));
const workerUrl = URL.createObjectURL(new Blob([assets.worker], { type: 'text/javascript' }));
const makeWorker = (onMessage, onFailure) => analyserWorker(workerUrl, deflatedModule, onMessage, onFailure);

const store = createStore(initialState, actions);
createStatus($('status'), store);

const keeper = createKeeper(() => editorText(editor), (text) => store.dispatch('saidStanding', { text }));
// The text the editor opens with: the address's program, which may have to
// be inflated first, else the one kept from the last visit, else the
// bundled example. One known at once and not large is the editor's from
// the start, drawn with it.
const stored = keeper.stored();
const startText = addressHasProgram() ? null : stored ?? firstExample;
const opensWith = startText !== null && startText.length <= LOAD_PART ? startText : null;
const editor = createEditor($('program'), store, {
    label: 'Program', describedBy: 'keys', pagePart: editorPagePart, diagnosticsPart, onRun: () => runEditor(), doc: opensWith ?? '',
});
performance.mark('editor-made');

// The runs: the editor's text once typing pauses (or at once, by Run),
// and a file's bytes.
const runner = createRunner(workerUrl, deflatedModule, {
    onStart() {
        performance.mark('run-start');
        store.dispatch('runStarted');
    },
    onProgress: (part) => store.dispatch('runProgress', { part }),
    onEnd() {},
    onReport(done, result, bytes) {
        const model = runModel(result, done.source, done.input, bytes);
        const { source } = model;
        const where = source.kind === 'file' ? `${source.name} (${sizeText(done.bytes)}): ${source.said ? `${source.said} ` : ''}` : '';
        const verdict = model.status === 0 ? 'analysed' : result.word ? 'stopped' : 'no report';
        store.dispatch('runShown', { model });
        store.dispatch('said', { text: `${where}${verdict} in ${Math.round(performance.now() - done.started)} ms` });
        requestAnimationFrame(() => setTimeout(() => {
            performance.mark('report-painted');
            const fromFile = model.source.kind === 'file';
            performance.measure(fromFile ? 'file-to-report' : 'run-to-report', fromFile ? 'file-chosen' : 'run-start', 'report-painted');
        }, 0));
    },
    onFailure: (words) => store.dispatch('runFailed', { words }),
});
let debounce = 0;
function runEditor() {
    clearTimeout(debounce);
    const text = editorText(editor);
    keeper.remember(text);
    runner.run(new TextEncoder().encode(text), { kind: 'editor', text, version: store.state.version });
}
store.subscribe((state) => state.version, (version, state, before) => {
    if (before === undefined)
        return;
    clearTimeout(debounce);
    debounce = setTimeout(runEditor, DEBOUNCE_MS);
});
// a text put in whole (an example, a file, a link's, an exercise's) runs
// without waiting for a pause, once the frame that shows the click or key
// that put it there is painted
store.subscribe((state) => state.load, (load) => {
    if (load !== null)
        afterPaint(runEditor);
});
function cancel() {
    if (runner.stop())
        store.dispatch('runCancelled');
}

createReportView({ report: $('report'), note: $('report-note'), download: $('download'), hiddenNote: $('report-hidden') }, store);
createTreeView({ panel: $('tree'), fit: $('tree-fit'), zoomIn: $('tree-zoom-in'), zoomOut: $('tree-zoom-out'), binary: $('tree-binary') }, store);
createPlayer({
    section: $('walk'), listing: $('walk-listing'), first: $('walk-first'), back: $('walk-back'), play: $('walk-play'),
    next: $('walk-next'), last: $('walk-last'), step: $('walk-step'), speed: $('walk-speed'), predict: $('walk-predict'),
    said: $('walk-said'), score: $('walk-score'), text: $('walk-text'), toTree: $('walk-to-tree'),
}, store);
createPlotView({ growth: $('growth'), plot: $('plot'), hiddenNote: $('plot-hidden') }, store);
createMessages($('explain'), store, { startText: firstExample });
createCostView($('cost-line'), store, makeWorker, { visibleRanges: () => visibleRanges(editor) });
createWhyView($('why'), store);
createExecView({
    section: $('exec'), n: $('exec-n'), said: $('exec-said'), cost: $('exec-cost'), total: $('exec-total'), note: $('exec-note'),
    first: $('exec-first'), back: $('exec-back'), play: $('exec-play'), next: $('exec-next'), last: $('exec-last'), step: $('exec-step'), speed: $('exec-speed'),
}, store, makeWorker);
const exercises = createExerciseView({
    list: document.querySelector('#exercises .exercise-list'), panel: $('exercise'), question: $('exercise-question'),
    answerRow: $('answer-row'), answer: $('answer'), check: $('check'), hint: $('hint'), more: $('hint-more'),
    reveal: $('exercise-reveal'), close: $('exercise-close'), share: $('exercise-share'), restore: $('exercise-restore'),
}, store, EXERCISES);
const tour = createTourView({
    start: $('tour-start'), list: document.querySelector('#tour .lesson-list'), lesson: $('lesson'), title: $('lesson-title'), text: $('lesson-text'),
    answer: $('lesson-answer'), check: $('lesson-check'), show: $('lesson-show'), said: $('lesson-said'), exercise: $('lesson-exercise'),
    prev: $('lesson-prev'), next: $('lesson-next'), leave: $('lesson-leave'),
}, store, EXERCISES);
createTabs($('tabs'), store);
createExamples({ menu: $('examples'), about: $('example-about'), reset: $('reset-example') }, store, assets.examples);
createRunControls({ run: $('run'), cancel: $('cancel'), progress: $('progress') }, store, { onRun: () => runEditor(), onCancel: cancel });
createReference($('reference'), store);
createLinking($('link-views'), store);
createFiles({ input: $('file'), body: document.body }, store, {
    runBytes(bytes, source) {
        clearTimeout(debounce);
        runner.run(bytes, source);
    },
});

createSharing({ copy: $('copy-link'), share: $('exercise-share'), make: $('exercise-make') }, store, {
    programNow: () => editorText(editor),
    remember: (text) => keeper.remember(text),
});


// An exercise in the address opens in place of the program (a bundled one
// by its id, or a program asked about); true where one did. The address is
// read at once, before a run replaces it with the program's link.
async function openLinkedExercise(reading = exerciseFromLink(EXERCISES.map((e) => e.id)), lesson = lessonFromLink(LESSONS.map((l) => l.id))) {
    if (lesson?.failed)
        store.dispatch('saidStanding', { text: lesson.failed });
    else if (lesson !== null)
        return tour.open(lesson.id);
    const linked = await reading;
    if (linked?.failed)
        store.dispatch('saidStanding', { text: linked.failed });
    else if (linked?.id !== undefined)
        return exercises.open(linked.id);
    else if (linked?.program !== undefined)
        exercises.ask(linked.program);
    return linked?.program !== undefined;
}
window.addEventListener('hashchange', async () => {
    if (await openLinkedExercise())
        return;
    const linked = await programFromLink();
    if (linked?.failed)
        store.dispatch('saidStanding', { text: linked.failed });
    else if (linked !== null && linked.program !== editorText(editor))
        store.dispatch('loaded', { text: linked.program });
});

// The page's interface, for tests and for a page that embeds this one.
window.loopcost = {
    // replaces the editor's text as a paste would, and runs
    setProgram(text) {
        store.dispatch('textReplaced', { text: String(text) });
    },
    program: () => editorText(editor),
    // the main selection, in UTF-16 units of the text
    selection: () => editorSelection(editor),
};

performance.mark('views-made');
const linkedAtOpen = exerciseFromLink(EXERCISES.map((e) => e.id));
const lessonAtOpen = lessonFromLink(LESSONS.map((l) => l.id));
// the editor holds its first program, or its first part, and has drawn it
// (told before the first run starts, after the same frame); then, once it
// is all in, the analyser's first run
const firstRun = () => afterPaint(() => openLinkedExercise(linkedAtOpen, lessonAtOpen).then(runEditor));
if (opensWith !== null) {
    afterPaint(() => performance.mark('editable'));
    firstRun();
} else {
    programFromLink().then((linked) => {
        afterPaint(() => performance.mark('editable'));
        // a large text a part at a time
        loadText(editor, linked?.program ?? stored ?? firstExample, firstRun);
        if (linked?.failed)
            store.dispatch('saidStanding', { text: linked.failed });
    });
}
