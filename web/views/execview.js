// The run at a small n: the program that the views keep stepped through as
// it would run with n given a value (exec.js counts the steps, the store
// holds the step), the statement being run marked in every view and what
// has run shown beside the program. What the runs so far cost, and at the
// end what the program costs at that n, are the analyser's, from a worker
// of its own (makeWorker); its answers go to the store, which keeps them
// only for the step still shown. This view alone writes #exec.
import { MAX_STEPPED, ordinal, programAt, runsProgram } from '../run/exec.js';
import { createStepper } from './stepper.js';
import { pointedByTour, setStale } from './dom.js';
import { linesOf, statementHead } from '../run/source.js';
import { roundingNote } from '../run/explain.js';
import { answersHidden, execAt, execKey, execN, execPlanOf, keptStale, runnable } from '../store/derive.js';

// The most operations named in the sum of the runs.
const SAID_RUNS = 8;
const NO_REPORT = 'no report';

export function createExecView(elements, store, makeWorker) {
    const { section, n: nField, said, cost, total, note, first, back, play, next, last, step, speed } = elements;
    const controls = [first, back, play, next, step, speed];
    pointedByTour(section, 'exec', store);
    let worker = null;
    let asked = 0;        // the id of the last programs sent
    let askedKey = null;  // the step they are for

    const stepsOf = (state) => {
        const plan = execPlanOf(state);
        return plan === null || plan.problems.length > 0 ? 0 : Number(plan.steps);
    };
    const stepper = createStepper({ section, first, back, play, next, last, step, speed }, store, {
        stepOf: (state) => state.exec.k,
        maxOf: stepsOf,
        go: (k) => store.dispatch('execStep', { k, node: stepNode(store.state, k) }),
    });
    // the node that step k runs
    const stepNode = (state, k) => {
        const plan = execPlanOf(state);
        if (plan === null || k === 0 || k === Number(plan.steps))
            return null;
        return execAt({ ...state, exec: { ...state.exec, k } })?.at.current?.node ?? null;
    };
    const print = (key, programs) => {
        worker ??= makeWorker(({ id, lines }) => {
            if (id === asked)
                store.dispatch('execPrinted', { key: askedKey, lines });
        }, (id, words) => {
            worker = null;
            store.dispatch('said', { text: `The run at a small n could not be costed: ${words}.` });
        });
        asked++;
        askedKey = key;
        worker.postMessage({ type: 'print', id: asked, programs });
    };
    const disable = (off) => {
        for (const control of controls)
            control.disabled = off;
        last.disabled = off;
    };
    const clear = (why) => {
        said.textContent = '';
        cost.textContent = '';
        total.textContent = '';
        note.textContent = why;
    };

    const render = (state) => {
        const model = state.parsed;
        if (model === null)
            return;
        if (!runnable(model)) {
            nField.disabled = true;
            disable(true);
            clear(`No run: ${model.source.kind !== 'editor' ? 'it is shown for the program in the editor, not for a file' : model.noTree ?? 'the tree is too large to be drawn whole'}.`);
            return;
        }
        nField.disabled = false;
        if (nField.value !== state.exec.n)
            nField.value = state.exec.n;
        // a program kept while the text does not parse: its steps would
        // name lines that are no longer its
        if (keptStale(state)) {
            disable(true);
            clear('The run waits for a program that parses.');
            return;
        }
        const n = execN(state);
        if (n === null) {
            disable(true);
            clear('n is a whole number, 0 or more.');
            return;
        }
        const plan = execPlanOf(state);
        if (plan.problems.length > 0) {
            disable(true);
            // the multiplication instead, an operation at a time
            const rows = model.why.flatMap((group) => group.rows).sort((a, b) => a.from - b.from);
            const products = rows.map((row) => `${row.words} (line ${row.line})${row.loops.map((loop) => ` × ${loop.count}`).join('')}`);
            clear(`${plan.problems.join(' ')} Instead, each operation's cost times the counts of the loops around it: ${products.join('; ')}. The sum by operation gives each product's figure.`);
            return;
        }
        const steps = Number(plan.steps);
        const long = steps > MAX_STEPPED;
        disable(long);
        last.disabled = false;
        note.textContent = long ? `At n = ${n} the program takes ${plan.steps.toLocaleString('en')} steps, too many to step through: the last step shows the end.` : '';
        const { k } = state.exec;
        const exec = execAt(state);
        if (exec === null) {
            said.textContent = `${plan.steps.toLocaleString('en')} steps: go to the last to see the end.`;
            cost.textContent = '';
            total.textContent = '';
            return;
        }
        const atEnd = k === steps;
        const c = exec.at.current;
        const lineOf = linesOf(model.source.text);
        const where = (node) => {
            const [from] = model.spans.get(node);
            return `${statementHead(model.source.text, from)} (line ${lineOf(from)})`;
        };
        const nth = atEnd ? 'the end' : `step ${k.toLocaleString('en')} of ${plan.steps.toLocaleString('en')}`;
        if (!c)
            said.textContent = atEnd ? `The end, after ${plan.steps.toLocaleString('en')} steps.` : `${nth}: nothing run yet.`;
        else if (c.iteration === undefined)
            said.textContent = `${nth}: ${where(c.node)} runs, its ${ordinal(exec.at.runs.get(c.node))} run.`;
        else if (c.of === 0n)
            said.textContent = `${nth}: ${where(c.node)} runs no times: its body is skipped.`;
        else
            said.textContent = `${nth}: ${where(c.node)} starts iteration ${c.iteration} of ${c.of}.`;
        const runs = runsProgram(plan, exec.at, model);
        const printed = state.exec.printed?.key === execKey(state) ? state.exec.printed.lines : null;
        const named = runs ? runs.said.split(' + ') : [];
        const sum = named.length > SAID_RUNS ? `${named.slice(0, SAID_RUNS).join(' + ')} + …` : runs?.said;
        if (!runs)
            cost.textContent = k === 0 ? '' : 'Cost so far: nothing has run.';
        else
            cost.textContent = printed ? `Cost so far: ${printed[0] ?? NO_REPORT}, the runs times the costs (${sum}).` : 'Cost so far: …';
        total.textContent = atEnd && printed ? `Cost at n = ${n}: ${printed[printed.length - 1] ?? NO_REPORT}` : '';
        if (atEnd && printed && !long)
            note.textContent = answersHidden(state) ? '' : roundingNote(model.terms, n, printed[printed.length - 1]) ?? '';
        const programs = [...(runs ? [runs.program] : []), ...(atEnd ? [programAt(model, n)] : [])];
        const key = execKey(state);
        // an answer still to come is for a step no longer shown
        if (askedKey !== key)
            askedKey = null;
        if (programs.length > 0 && printed === null && askedKey === null)
            print(key, programs);
    };
    // stale, the run keeps its height, so that nothing below it moves
    store.subscribe(keptStale, (stale) => {
        section.style.minHeight = stale ? `${section.getBoundingClientRect().height}px` : '';
        setStale(section, stale);
    });
    store.subscribe((state) => [state.parsed, state.exec, keptStale(state), answersHidden(state)], (parts, state) => render(state));
    store.subscribe(answersHidden, (hidden) => {
        cost.hidden = hidden;
        total.hidden = hidden;
    });
    nField.addEventListener('input', () => store.dispatch('execN', { n: nField.value }));
    return { stop: stepper.stop };
}
