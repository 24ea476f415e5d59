// What the views read off the store's state besides its fields: each a
// function of the state alone, those that take time kept per model.
import { walkOrder } from '../run/walk.js';
import { MAX_STEPPED, execEnd, execPlan, execState, ranOf } from '../run/exec.js';
import { COSTS_COMING } from '../editor/statements.js';
import { lessonAsking } from './tour.js';

// A model's serial number, for keys.
const serials = new WeakMap();
let serial = 0;
function serialOf(model) {
    if (!serials.has(model))
        serials.set(model, ++serial);
    return serials.get(model);
}

// Values worked out once per model and argument.
function perModel(work) {
    const cache = new WeakMap();
    return (model, arg) => {
        if (!cache.has(model))
            cache.set(model, new Map());
        const byArg = cache.get(model);
        if (!byArg.has(arg))
            byArg.set(arg, work(model, arg));
        return byArg.get(arg);
    };
}

// The nodes of a model's whole tree in a listing's order ([] without one).
export const walkOrderOf = (model, listing) => (model?.tree?.complete ? cachedOrder(model, listing) : []);
const cachedOrder = perModel((model, listing) => walkOrder(model.tree.root, model.tree.nodes, listing));

// The n of the run at a small n, where its field holds a whole number, 0
// or more; else null.
export function execN(state) {
    const n = Number(state.exec.n);
    return state.exec.n.trim() !== '' && Number.isSafeInteger(n) && n >= 0 ? n : null;
}

// Whether a model's program can be run at a small n: a whole tree with its
// words in the editor.
export const runnable = (model) => model !== null && model.tree !== null && model.tree.complete && model.spans !== null && model.source.kind === 'editor';

// The plan of the model kept at the n in the field, or null.
export function execPlanOf(state) {
    const n = execN(state);
    return n === null || !runnable(state.parsed) ? null : cachedPlan(state.parsed, n);
}
const cachedPlan = perModel((model, n) => execPlan(model, n));

// What the figures of a step of the run at a small n are for.
export const execKey = (state) => (state.parsed === null ? null : `${serialOf(state.parsed)} ${state.exec.n} ${state.exec.k}`);

// The statement marked in every view: {model, id, byCursor}, or null
// while linking is off. The one under the mouse or at a view's focus
// first, then the one that a player's last step names, then the one at
// the editor's cursor.
export function linkedOf(state) {
    if (!state.linking)
        return null;
    if (state.pointed)
        return { ...state.pointed, byCursor: false };
    if (state.stepped)
        return { ...state.stepped, byCursor: false };
    return state.cursor === null ? null : { model: state.parsed, id: state.cursor, byCursor: true };
}
// the parts of the state that linkedOf reads, for a subscription
export const linkedParts = (state) => [state.linking, state.pointed, state.stepped, state.cursor, state.parsed];

// The id that a view showing `model` marks, or null.
export function linkedIdIn(state, model) {
    const linked = linkedOf(state);
    return linked !== null && linked.model === model ? linked.id : null;
}

// Whether the views that keep the last program that parsed show an earlier
// one than the run shown: the text has not parsed since.
export const keptStale = (state) => state.parsed !== null && state.parsed !== state.run;

// Whether a cost exercise hides the answers: the report, the sum, the
// plot, the figures beside the program and the costs of the run.
export const answersHidden = (state) => (state.exercise !== null && state.exercise.hidden) || lessonAsking(state);

// Whether a model is of the editor's text as it stands.
export const current = (state, model) => model !== null && model.source.kind === 'editor' && model.source.version === state.version;

// Values built from a few parts of the state: the last value again while
// none of them has changed, so that a subscription to it sees no change.
function fromParts(partsOf, build) {
    let parts = null;
    let value;
    return (state) => {
        const now = partsOf(state);
        if (parts === null || now.some((part, i) => part !== parts[i])) {
            parts = now;
            value = build(state);
        }
        return value;
    };
}

// The model that the views that keep the last program show, where it is
// of the editor's text as it stands; else null.
export const editorModel = (state) => (current(state, state.parsed) ? state.parsed : null);

// The run at a small n at its step: {plan, at} with `at` the state after
// the step (exec.js), or null where the program is not run.
export const execAt = fromParts((state) => [state.parsed, state.exec.n, state.exec.k], (state) => {
    const plan = execPlanOf(state);
    if (plan === null || plan.problems.length > 0)
        return null;
    const { k } = state.exec;
    const steps = Number(plan.steps);
    if (k !== steps && (k > MAX_STEPPED || k > steps))
        return null;
    return { plan, at: k === steps ? execEnd(plan, state.parsed.tree.loops) : execState(plan, state.parsed.tree.root, k) };
});

// What the run at a small n has done, for the gutter: null before its
// first step and where the program shown is not the editor's text.
const ranNow = fromParts((state) => [execAt(state), editorModel(state)], (state) => {
    const exec = execAt(state);
    return exec === null || state.exec.k === 0 || editorModel(state) === null ? null : ranOf(exec.plan, exec.at, state.parsed.spans);
});

// What the editor's field holds (editor/page-field.js).
export const editorPagePart = fromParts(
    (state) => [editorModel(state), state.parsed, state.costs, ...linkedParts(state), state.term, ranNow(state), answersHidden(state), state.stepped],
    (state) => {
        const model = editorModel(state);
        const linked = linkedOf(state);
        let costs = COSTS_COMING;
        if (state.parsed !== null && (state.parsed.source.kind !== 'editor' || state.parsed.cost === null))
            costs = null;
        else if (model !== null && state.costs?.of === model)
            costs = state.costs;
        return {
            statements: model?.statements ?? [],
            colours: model?.colours ?? new Map(),
            linked: linked === null ? null : linked.byCursor ? { cursor: true } : linked.model === model ? { id: linked.id } : null,
            term: state.term,
            costs,
            ran: ranNow(state),
            hidden: answersHidden(state),
            stepFrom: stepFromOf(state, model),
        };
    },
);

// The warnings of the run shown: the program's own, and those that its
// costs brought (figures that cancel or overflow).
export const warningsOf = fromParts((state) => [state.run, state.parsed, state.notes], (state) => {
    const { run } = state;
    if (run === null || run.message !== null)
        return [];
    const late = run === state.parsed ? state.notes.flatMap((note) => note.warnings) : [];
    return [...run.warnings, ...late];
});

// What the editor underlines: the message of the run shown, at its word,
// or its warnings, where the run is of the text as it stands; else what
// it underlined before (moved with the edits).
let underlined = [];
export const diagnosticsPart = fromParts((state) => [state.run, state.version, warningsOf(state)], (state) => {
    const { run } = state;
    if (run === null || !current(state, run))
        return underlined;
    const { message } = run;
    if (run.empty)
        underlined = [];
    else if (message)
        underlined = message.from === null ? [] : [{ from: message.from, to: message.to, severity: 'error', message: message.meaning ? `${message.text} ${message.meaning}` : message.text }];
    else
        underlined = warningsOf(state).map((w) => ({ from: w.from, to: w.to, severity: 'warning', message: w.text }));
    return underlined;
});

// Where the words of the statement that a player's step names start in
// the editor's text, or null.
function stepFromOf(state, model) {
    const { stepped } = state;
    if (stepped === null || model === null || stepped.model !== model)
        return null;
    const node = model.tree.byId.get(stepped.id);
    const span = model.spans.get(node.kind === 'list' ? node.stmt : node);
    return span ? span[0] : null;
}

// The status line: what stays said while the text is the one it was said
// of, then the last thing said.
export function statusText(state) {
    const { text, standing } = state.status;
    const note = standing !== null && standing.version === state.version ? standing.text : '';
    return [note, text].filter(Boolean).join(' ');
}
