// Every statement's cost, beside the program: the statements of the
// program that the views keep, where it is the editor's text as it stands,
// go to a worker of their own (worker.js), which runs each one's
// sub-programs, those of the lines in view first; the batches that come
// back go to the store, and from it to the editor's gutter and the sum.
// An edit or another run drops the queue. From the keyboard, the cost of
// the statement at the cursor, and why, is said below the editor. This
// view alone writes #cost-line.
import { answersHidden, editorModel } from '../store/derive.js';

export function createCostView(line, store, makeWorker, { visibleRanges }) {
    let worker = null;
    let asked = 0;        // the id of the statements last sent
    let costed = null;    // the model whose statements those are

    const answer = ({ id, items, times, first, done }) => {
        if (id !== asked)
            return;
        // each sub-program's run in the worker, for the page's benchmark
        const now = performance.now();
        for (const ms of times)
            performance.measure('sub-program-run', { start: now - ms, duration: ms });
        store.dispatch('costsArrived', { model: costed, items });
        if (first)
            performance.mark('costs-visible');
        if (done)
            performance.mark('costs-shown');
    };
    const drop = () => {
        asked++;
        costed = null;
        worker?.postMessage({ type: 'drop' });
    };
    store.subscribe(editorModel, (model) => {
        if (model === costed)
            return;
        drop();
        if (model === null || !model.cost)
            return;
        costed = model;
        worker ??= makeWorker(answer, (id, words) => {
            // the costs stop; the next run's start a worker of their own
            worker = null;
            store.dispatch('said', { text: `The costs beside the program could not be worked out: ${words}. The next edit tries again.` });
        });
        worker.postMessage({ type: 'statements', id: asked, ...model.cost, first: visibleRanges() });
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
