// The program run at a small n, a step at a time: a step enters one
// iteration of a loop, or runs one operation. Here the steps are only
// counted; what they cost is the analyser's, on programs made of the
// program's own words (the runs so far as loops around each operation, and
// the program with n given its value).
import { LOOP_OVER_N, labelNumber } from './report.js';
import { isPlainNumber, linesOf, statementHead } from './source.js';

// Runs of more steps than this are not stepped through: only their end is
// shown.
export const MAX_STEPPED = 10000;

// "1st", "2nd", "13th" of a count (a BigInt).
export function ordinal(k) {
    const tens = k % 100n;
    const suffix = tens >= 11n && tens <= 13n ? 'th' : ({ 1n: 'st', 2n: 'nd', 3n: 'rd' })[k % 10n] ?? 'th';
    return `${k}${suffix}`;
}

// The plan of a model's program at n (a whole number, 0 or more):
// {steps, counts, ops, problems}; `steps` the number of steps, `counts` each
// loop's count, `ops` the operations in the program's order; or, where a
// count cannot be run, `problems`: a sentence for each such loop.
export function execPlan(model, n) {
    const { tree, spans, headers, source } = model;
    const text = source.text;
    const lineOf = linesOf(text);
    const counts = new Map();
    const problems = [];
    for (const node of tree.nodes) {
        if (node.kind !== 'loop')
            continue;
        if (node.label === LOOP_OVER_N) {
            counts.set(node, BigInt(n));
            continue;
        }
        const word = text.slice(...headers.get(node));
        const value = Number(word);
        const line = `Line ${lineOf(spans.get(node)[0])}`;
        if (isPlainNumber(word) && Number.isInteger(value) && value >= 0 && String(value) === labelNumber(node.label))
            counts.set(node, BigInt(value));
        else if (!isPlainNumber(word))
            problems.push(`${line}: LOOP ${word} cannot be run: "${word}" is not a plain number (the analyser reads it as ${labelNumber(node.label)}).`);
        else if (value < 0)
            problems.push(`${line}: LOOP ${word} cannot be run: a loop cannot run ${word} times; its body's cost is multiplied by ${word}.`);
        else if (!Number.isInteger(value))
            problems.push(`${line}: LOOP ${word} cannot be run: a loop cannot run ${word} times; its body's cost is multiplied by ${word} (listed as ${labelNumber(node.label)}).`);
        else
            problems.push(`${line}: LOOP ${word} cannot be run: in single precision the count is ${labelNumber(node.label)}.`);
    }
    if (problems.length > 0)
        return { problems };
    const ops = tree.nodes.filter((node) => node.kind === 'op').sort((a, b) => spans.get(a)[0] - spans.get(b)[0]);
    return { steps: stepsOf(tree.root, counts), counts, ops, problems: [] };
}

// The steps of a list, exactly.
function stepsOf(list, counts) {
    let steps = 0n;
    for (let at = list; at; at = at.rest) {
        const node = at.stmt;
        if (node.kind === 'op') {
            steps += 1n;
        } else {
            const count = counts.get(node);
            // a loop of no iteration is still a step: it is skipped
            steps += count === 0n ? 1n : count * (1n + stepsOf(node.body, counts));
        }
    }
    return steps;
}

// The steps in the order they run: {node, iteration, of} on entering a
// loop's iteration (iteration 0 of 0 for a loop skipped), {node} on
// running an operation.
export function* execSteps(root, counts) {
    for (let at = root; at; at = at.rest) {
        const node = at.stmt;
        if (node.kind === 'op') {
            yield { node };
            continue;
        }
        const count = counts.get(node);
        if (count === 0n)
            yield { node, iteration: 0n, of: 0n };
        for (let i = 1n; i <= count; i++) {
            yield { node, iteration: i, of: count };
            yield* execSteps(node.body, counts);
        }
    }
}

// The state after the first k steps (k at most a plan's steps, which
// must be few enough to take one by one): {runs: Map op -> its runs,
// iterations: Map loop -> {iteration, of} of those entered, current: the
// step k's, or null at 0}.
export function execState(plan, root, k) {
    const runs = new Map();
    const iterations = new Map();
    let current = null;
    let taken = 0;
    for (const step of execSteps(root, plan.counts)) {
        if (taken === k)
            break;
        taken++;
        current = step;
        if (step.iteration === undefined)
            runs.set(step.node, (runs.get(step.node) ?? 0n) + 1n);
        else
            iterations.set(step.node, { iteration: step.iteration, of: step.of });
    }
    return { runs, iterations, current };
}

// The state at the end, without taking the steps: each operation runs the
// product of its loops' counts, and each loop reached ends at its count.
// `loops`: each statement's innermost enclosing loop.
export function execEnd(plan, loops) {
    const runs = new Map();
    const iterations = new Map();
    const timesAround = (node) => {
        let times = 1n;
        for (let up = loops.get(node); up; up = loops.get(up))
            times *= plan.counts.get(up);
        return times;
    };
    for (const op of plan.ops)
        runs.set(op, timesAround(op));
    for (const [loop, count] of plan.counts) {
        if (timesAround(loop) > 0n)
            iterations.set(loop, { iteration: count, of: count });
    }
    return { runs, iterations, current: null };
}

// What the gutter shows of a state: a statement's first position -> {runs}
// or {iteration, of}, as text (iteration null for a loop not reached).
export function ranOf(plan, state, spans) {
    const ran = new Map();
    for (const op of plan.ops)
        ran.set(spans.get(op)[0], { runs: String(state.runs.get(op) ?? 0n) });
    for (const loop of plan.counts.keys()) {
        const at = state.iterations.get(loop);
        ran.set(spans.get(loop)[0], { iteration: at ? String(at.iteration) : null, of: String(plan.counts.get(loop)) });
    }
    return ran;
}

// The runs so far as a program of the operations' own words, each inside
// a loop of its runs, for the analyser to cost; null where nothing has
// run. `said`: the same as a sum in words ("4 × OP 1 + 2 × OP 4").
export function runsProgram(plan, state, model) {
    const { spans, source } = model;
    const ran = plan.ops.filter((op) => (state.runs.get(op) ?? 0n) > 0n);
    if (ran.length === 0)
        return null;
    const words = ran.map((op) => [state.runs.get(op), statementHead(source.text, spans.get(op)[0])]);
    return {
        program: `BEGIN ${words.map(([runs, op]) => `LOOP ${runs} ${op} END`).join(' ')} END`,
        said: words.map(([runs, op]) => `${runs} × ${op}`).join(' + '),
    };
}

// The program with the count word of every loop over n given n's value.
export function programAt(model, n) {
    const { tree, headers, source } = model;
    const words = tree.nodes.filter((node) => node.label === LOOP_OVER_N).map((node) => headers.get(node)).sort((a, b) => a[0] - b[0]);
    let program = '';
    let at = 0;
    for (const [from, to] of words) {
        program += `${source.text.slice(at, from)}${n}`;
        at = to;
    }
    return program + source.text.slice(at);
}
