// Every statement's cost, beside the program: the run shown's statements
// go to a worker of their own (worker.js), which runs each one's
// sub-programs, those of the lines in view first; the batches that come
// back go into the editor's cost gutter. The queue is the text shown's: a
// new run, an edit or a file's report drops it. From the keyboard, the
// cost of the statement at the cursor, and why, is said below the editor.
// Each batch goes to onCosts(items, model) too. This view alone writes
// #cost-line.
import { costAt, showCosts, visibleRanges } from '../editor/editor.js';

export function createCostView(line, editor, makeWorker, { onCosts, onFailure }) {
    let worker = null;
    let asked = 0;        // the statements' id last sent
    let costed = null;    // the model whose statements those are
    let atCursor = null;  // the first position of the statement at the cursor
    const sayAtCursor = () => {
        const item = atCursor === null ? null : costAt(editor, atCursor);
        const text = item ? item.lines.join(' ') : '';
        // (each key asks: a line that stays as it is is not written)
        if (line.textContent !== text)
            line.textContent = text;
    };
    const answer = ({ id, items, times, first, done }) => {
        if (id !== asked)
            return;
        // each sub-program's run in the worker, for the page's benchmark
        const now = performance.now();
        for (const ms of times)
            performance.measure('sub-program-run', { start: now - ms, duration: ms });
        showCosts(editor, items, first);
        onCosts(items, costed);
        if (first)
            performance.mark('costs-visible');
        if (done)
            performance.mark('costs-shown');
        sayAtCursor();
    };
    const drop = () => {
        asked++;
        worker?.postMessage({ type: 'drop' });
    };
    return {
        // ofEditor: the model is of the editor's text as it stands. A
        // program that did not parse keeps the costs shown, stale, and so
        // does an earlier text of the editor's, whose run has a newer one
        // behind it.
        show(model, ofEditor) {
            const editorRun = model.source.kind === 'editor';
            if (editorRun && (!ofEditor || !model.parsed))
                return;
            drop();
            costed = model;
            if (!editorRun || !model.cost) {
                showCosts(editor, [], true);
                sayAtCursor();
                return;
            }
            if (!worker) {
                worker = makeWorker(answer, (id, words) => {
                    // the costs stop; the next run's start a worker of their own
                    worker = null;
                    onFailure(words);
                });
            }
            worker.postMessage({ type: 'statements', id: asked, ...model.cost, first: visibleRanges(editor) });
        },
        // the text changed: its costs are no longer the ones to run
        drop,
        // the statement at the cursor starts at `from` (null for none)
        showAtCursor(from) {
            atCursor = from;
            sayAtCursor();
        },
    };
}
