// Every statement's cost, beside the program: the statements of the
// program that the views keep, where it is the editor's text as it stands,
// go to workers of their own (worker.js), which share them and run each
// one's sub-programs, those of the lines in view first; the batches that come
// back go to the store, and from it to the editor's gutter and the sum.
// An edit or another run drops the queue. From the keyboard, the cost of
// the statement at the cursor, and why, is said below the editor. This
// view alone writes #cost-line.
import { answersHidden, editorModel } from '../store/derive.js';

// The statements' costs are shared among this many workers, each taking
// its share of the statements in view first.
const COST_WORKERS = Math.max(1, Math.min(2, globalThis.navigator?.hardwareConcurrency ?? 2));

// The batches after the first (the lines in view) go to the store together,
// at most one lot this often, so that a large program's costs, coming in
// hundreds of batches, take a few of the page's tasks and frames, not one
// each, while keys are typed.
const GATHER_MS = 50;

export function createCostView(line, store, makeWorker, { visibleRanges }) {
    const workers = [];
    let asked = 0;        // the id of the statements last sent
    let costed = null;    // the model whose statements those are
    let left = 0;         // the workers whose last batch is still to come
    let firstLeft = 0;    // the workers whose first batch is still to come
    let gathered = [];    // the items of batches still to go to the store
    let gathering = 0;    // the timer that sends them

    const send = () => {
        clearTimeout(gathering);
        gathering = 0;
        if (gathered.length > 0)
            store.dispatch('costsArrived', { model: costed, items: gathered });
        gathered = [];
    };
    const answer = ({ id, items, times, first, done }) => {
        if (id !== asked)
            return;
        // each sub-program's run in the worker, for the page's benchmark
        const now = performance.now();
        for (const ms of times)
            performance.measure('sub-program-run', { start: now - ms, duration: ms });
        gathered.push(...items);
        if (first || (done && left === 1))
            send();
        else if (gathering === 0)
            gathering = setTimeout(send, GATHER_MS);
        if (first && --firstLeft === 0)
            performance.mark('costs-visible');
        if (done && --left === 0)
            performance.mark('costs-shown');
    };
    const drop = () => {
        asked++;
        costed = null;
        clearTimeout(gathering);
        gathering = 0;
        gathered = [];
        for (const worker of workers)
            worker?.postMessage({ type: 'drop' });
    };
    const workerAt = (k) => {
        workers[k] ??= makeWorker(answer, (id, words) => {
            // the costs stop; the next run's start workers of their own
            workers[k] = null;
            store.dispatch('said', { text: `The costs beside the program could not be worked out: ${words}. The next edit tries again.` });
        });
        return workers[k];
    };
    store.subscribe(editorModel, (model) => {
        if (model === costed)
            return;
        drop();
        if (model === null || !model.cost)
            return;
        costed = model;
        left = COST_WORKERS;
        firstLeft = COST_WORKERS;
        const first = visibleRanges();
        for (let k = 0; k < COST_WORKERS; k++)
            workerAt(k).postMessage({ type: 'statements', id: asked, ...model.cost, first, part: [k, COST_WORKERS] });
    });
    // the cost of the statement at the cursor, and why
    store.subscribe((state) => [state.cursor, state.costs, answersHidden(state)], ([cursor, costs, hidden], state) => {
        const model = editorModel(state);
        const at = cursor === null || model === null || costs?.of !== model ? null : model.statements.find((s) => s.id === cursor);
        const item = at ? costs.byFrom.get(at.from) : null;
        const text = item && !hidden ? item.lines.join(' ') : '';
        // (each key asks: a line that stays as it is is not written)
        if (line.textContent !== text)
            line.textContent = text;
    });
}
