// The run at a small n: the program of the run shown stepped through as
// it would run with n given a value (exec.js counts the steps), the
// statement being run handed to onStep(node, model) for the other views to
// mark, and what has run handed to onRan(ran) for the gutter. What the runs
// so far cost, and at the end what the program costs at that n, are the
// analyser's, from a worker of its own (makeWorker). This view alone
// writes #exec.
import { execEnd, execPlan, execState, programAt, ranOf, runsProgram } from '../run/exec.js';
import { createStepper } from './stepper.js';
import { staleKeeper } from './dom.js';
import { linesOf, statementHead } from '../run/source.js';

// Runs of more steps than this are not stepped through: only their end is
// shown.
const MAX_STEPS = 10000;
// The most operations named in the sum of the runs.
const SAID_RUNS = 8;

const ordinal = (k) => {
    const tens = k % 100n;
    const suffix = tens >= 11n && tens <= 13n ? 'th' : ({ 1n: 'st', 2n: 'nd', 3n: 'rd' })[k % 10n] ?? 'th';
    return `${k}${suffix}`;
};

export function createExecView(elements, makeWorker, { onStep, onRan, onFailure }) {
    const { section, n: nField, said, cost, total, note, first, back, play, next, last, step, speed } = elements;
    const controls = [first, back, play, next, step, speed];
    let model = null;     // the model run
    let plan = null;      // its plan at n, null where it cannot be run
    let lineOf = null;
    let worker = null;
    let asked = 0;        // the id of the last programs sent
    let waiting = null;   // what the answer to `asked` is for

    const print = (programs, then) => {
        worker ??= makeWorker(({ id, lines }) => {
            if (id === asked)
                waiting(lines);
        }, (id, words) => {
            worker = null;
            onFailure(words);
        });
        asked++;
        waiting = then;
        worker.postMessage({ type: 'print', id: asked, programs });
    };
    // an answer still to come is for what is no longer shown
    const dropAnswer = () => {
        asked++;
    };
    const where = (node) => {
        const [from] = model.spans.get(node);
        return `${statementHead(model.source.text, from)} (line ${lineOf(from)})`;
    };

    // what step k has done, and what the runs so far cost
    const showState = (state, k, atEnd) => {
        // nothing run yet shows nothing beside the program
        onRan(k === 0 ? null : ranOf(plan, state, model.spans));
        const c = state.current;
        const nth = atEnd ? 'the end' : `step ${k.toLocaleString('en')} of ${plan.steps.toLocaleString('en')}`;
        if (!c)
            said.textContent = atEnd ? `The end, after ${plan.steps.toLocaleString('en')} steps.` : `${nth}: nothing run yet.`;
        else if (c.iteration === undefined)
            said.textContent = `${nth}: ${where(c.node)} runs, its ${ordinal(state.runs.get(c.node))} run.`;
        else if (c.of === 0n)
            said.textContent = `${nth}: ${where(c.node)} runs no times: its body is skipped.`;
        else
            said.textContent = `${nth}: ${where(c.node)} starts iteration ${c.iteration} of ${c.of}.`;
        onStep(c?.node ?? null, model);
        const runs = runsProgram(plan, state, model);
        const programs = runs ? [runs.program] : [];
        if (atEnd)
            programs.push(programAt(model, Number(nField.value)));
        total.textContent = '';
        if (!runs)
            cost.textContent = k === 0 ? '' : 'Cost so far: nothing has run.';
        const named = runs ? runs.said.split(' + ') : [];
        const sum = named.length > SAID_RUNS ? `${named.slice(0, SAID_RUNS).join(' + ')} + …` : runs?.said;
        if (programs.length === 0) {
            dropAnswer();
            return;
        }
        print(programs, (lines) => {
            if (runs)
                cost.textContent = `Cost so far: ${lines[0] ?? 'no report'}, the runs times the costs (${sum}).`;
            if (atEnd)
                total.textContent = `Cost at n = ${nField.value}: ${lines[lines.length - 1] ?? 'no report'}`;
        });
    };
    const showStep = (k) => {
        if (!plan || plan.steps > BigInt(MAX_STEPS))
            return;
        const atEnd = k === Number(plan.steps);
        showState(execState(plan, model.tree.root, k), k, atEnd);
    };
    const keepsLast = staleKeeper(section);
    const stepper = createStepper({ section, first, back, play, next, last, step, speed }, showStep);
    const disable = (off) => {
        for (const control of controls)
            control.disabled = off;
    };
    // the plan at the n in the field, from its first step
    const replan = () => {
        stepper.stop();
        dropAnswer();
        plan = null;
        note.textContent = '';
        cost.textContent = '';
        total.textContent = '';
        said.textContent = '';
        onRan(null);
        const n = Number(nField.value);
        if (nField.value === '' || !Number.isSafeInteger(n) || n < 0) {
            disable(true);
            last.disabled = true;
            note.textContent = 'n is a whole number, 0 or more.';
            return;
        }
        const made = execPlan(model, n);
        if (made.problems.length > 0) {
            disable(true);
            last.disabled = true;
            // the multiplication instead, an operation at a time
            const rows = model.why.flatMap((group) => group.rows).sort((a, b) => a.from - b.from);
            const products = rows.map((row) => `${row.words} (line ${row.line})${row.loops.map((loop) => ` × ${loop.count}`).join('')}`);
            note.textContent = `${made.problems.join(' ')} Instead, each operation's cost times the counts of the loops around it: ${products.join('; ')}. The sum by operation gives each product's figure.`;
            return;
        }
        plan = made;
        last.disabled = false;
        if (plan.steps > BigInt(MAX_STEPS)) {
            disable(true);
            note.textContent = `At n = ${n} the program takes ${plan.steps.toLocaleString('en')} steps, too many to step through: the last step shows the end.`;
            step.max = '0';
            said.textContent = `${plan.steps.toLocaleString('en')} steps: go to the last to see the end.`;
            return;
        }
        disable(false);
        stepper.reset(Number(plan.steps));
    };
    // the end of a run too long to step through
    last.addEventListener('click', () => {
        if (plan && plan.steps > BigInt(MAX_STEPS))
            showState(execEnd(plan, model.tree.loops), Number(plan.steps), true);
    });
    nField.addEventListener('input', () => model && replan());

    return {
        // a model's program, from its start; a program that did not parse
        // leaves the last one, stale
        show(shown) {
            if (keepsLast(shown))
                return;
            stepper.stop();
            const runnable = shown.tree !== null && shown.tree.complete && shown.spans !== null && shown.source.kind === 'editor';
            model = runnable ? shown : null;
            nField.disabled = !runnable;
            if (runnable) {
                lineOf = linesOf(shown.source.text);
                replan();
                return;
            }
            plan = null;
            disable(true);
            last.disabled = true;
            cost.textContent = '';
            total.textContent = '';
            said.textContent = '';
            note.textContent = `No run: ${shown.source.kind !== 'editor' ? 'it is shown for the program in the editor, not for a file' : shown.noTree ?? 'the tree is too large to be drawn whole'}.`;
        },
    };
}
