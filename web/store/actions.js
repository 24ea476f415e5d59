// The page's state and the actions that alone change it. Every view
// renders from this state and changes it only by dispatching one of these
// actions; none keeps a copy of another's data. Whether a late part of a
// run (its costs, the printed figures of the run at a small n) is still
// current is asked here, once: by the model it is of, and by the version
// of the editor's text that the model ran.
//
//   version   the editor's text, counted by its edits
//   run       the model of the run shown (run/model.js), null at first;
//             its source's version is the text's version it ran
//   parsed    the model of the last run shown that parsed: what the views
//             that keep the last program show (stale when it is not `run`
//             or not of the text as it stands)
//   runState  'idle', 'running', 'shown', 'done' (the tree drawn too),
//             'failed' or 'cancelled'
//   runPart   the part of a slow run's input read, or null
//   status    {text, standing: {text, version} or null}: the status line,
//             and what stays said while the text is the one it was said of
//   costs     {of, byFrom, batch, count, missing} of `parsed`: each
//             statement's costs by its first position, the last batch,
//             and each power's operations still to come
//   notes     [{power, kind, text, warnings}] of `parsed`'s costs: the sum's
//             notes, once a power's figures are all in
//   cursor    the node id of the statement at the editor's cursor, in
//             `parsed` while it is of the text as it stands
//   pointed   {model, id}: the statement under the mouse or at the focus
//             in a view, or null
//   stepped   {model, id}: the statement that a player's last step names
//   linking   whether the statement at hand is marked in every view
//   term      the power of n whose operations are marked, or null
//   select    {from, to, seq}: words for the editor to select
//   load      {text, seq}: a text for the editor to take, as one edit
//   exec      {n (the field's text), k, printed: {key, lines} or null}
//   walk      {listing, k, predict, right, asked, wrong, tries, over}:
//             the walk's step, and in predict mode the steps guessed right
//             at the first try of those asked, the node guessed wrongly at
//             this step, this step's guesses, and whether a guess came
//             after the last step
//   exercise  {def, hidden, check, hint} or null: the exercise open
//   progress  exercise id -> {solved, seen, tries}
//   reference {seq}: the reference asked to open
//   tour      the tour's (store/tour.js)
import { current, execKey, walkOrderOf } from './derive.js';
import { judgeTerms, printedTerms, readAnswer } from '../run/answer.js';
import { groupNote, overflowed } from '../run/why.js';
import { PROGRAM_START, forbiddenUse } from '../run/exercises.js';
import { polynomialText } from '../run/report.js';
import { wordsOf } from '../run/source.js';
import { tourActions, tourState } from './tour.js';
import { nextSeq } from './store.js';

const EXEC_START_N = '2';

export const initialState = Object.freeze({
    version: 0,
    run: null,
    parsed: null,
    runState: 'idle',
    runPart: null,
    status: { text: '', standing: null },
    costs: null,
    notes: [],
    cursor: null,
    pointed: null,
    stepped: null,
    linking: true,
    term: null,
    select: null,
    load: null,
    exec: { n: EXEC_START_N, k: 0, printed: null },
    walk: { listing: 'postorder', k: 0, predict: false, right: 0, asked: 0, wrong: null, tries: 0, over: false },
    exercise: null,
    progress: {},
    reference: null,
    ...tourState,
});

const NO_PROGRESS = Object.freeze({ solved: false, seen: false, tries: 0 });
export const progressOf = (state, def) => (def.id === null ? NO_PROGRESS : state.progress[def.id] ?? NO_PROGRESS);

function withProgress(state, def, change) {
    if (def.id === null)
        return state;
    return { ...state, progress: { ...state.progress, [def.id]: { ...progressOf(state, def), ...change } } };
}

// The words of a text, for telling whether two texts are the same program:
// white space between words means nothing.
const wordsKey = (text) => wordsOf(text).map(([from, to]) => text.slice(from, to)).join(' ');

// The printed polynomial of the run shown, where it is of the text as it
// stands and has a report; else null.
export function shownLine(state) {
    const { run } = state;
    return run !== null && current(state, run) && run.status === 0 && run.terms ? polynomialText(run.terms) : null;
}

// Whether the run shown is of the program that the cost exercise open
// asks about.
export const ofAsked = (state) => state.exercise !== null && state.run !== null && current(state, state.run)
    && wordsKey(state.run.source.text) === wordsKey(state.exercise.def.program);

// A program exercise judged by the run shown: solved when its line is the
// target and it holds no word that the exercise forbids.
function judgedProgram(state) {
    const { exercise } = state;
    if (exercise?.def.kind !== 'program' || state.run === null || !current(state, state.run))
        return state;
    const line = shownLine(state);
    if (line === null || line !== exercise.def.target || forbiddenUse(exercise.def, state.run.source.text) !== null)
        return state;
    return progressOf(state, exercise.def).solved ? state : withProgress(state, exercise.def, { solved: true });
}


const fresh = (state) => ({
    costs: null,
    notes: [],
    stepped: null,
    pointed: null,
    exec: { ...state.exec, k: 0, printed: null },
    walk: { ...state.walk, k: 0, right: 0, asked: 0, wrong: null, tries: 0, over: false },
});

export const actions = {
    ...tourActions,
    edited: (state) => ({ ...state, version: state.version + 1, select: null }),

    runStarted: (state) => ({ ...state, runState: 'running', runPart: null }),
    runProgress: (state, { part }) => ({ ...state, runPart: part, status: { ...state.status, text: `Analysing: ${Math.round(part * 100)} % read` } }),
    runFailed: (state, { words }) => ({
        ...state, runState: 'failed', status: { ...state.status, text: `The analyser failed: ${words}. The next edit, or Run, tries again.` },
    }),
    runCancelled: (state) => ({ ...state, runState: 'cancelled', status: { ...state.status, text: 'Cancelled.' } }),
    // a run's model shown: a program that parsed becomes the one that the
    // views keep, and their late parts and steps start again
    runShown(state, { model }) {
        const next = { ...state, run: model, runState: 'shown', cursor: model.parsed ? null : state.cursor };
        if (model.parsed)
            Object.assign(next, { parsed: model }, fresh(state));
        return judgedProgram(next);
    },
    // the tree of the model shown drawn: the whole page shows the run
    treeDrawn: (state, { model }) => (model === state.run && state.runState === 'shown' ? { ...state, runState: 'done' } : state),

    said: (state, { text }) => ({ ...state, status: { ...state.status, text } }),
    saidStanding: (state, { text }) => ({ ...state, status: { text: '', standing: { text, version: state.version } } }),

    // a batch of the statements' costs of the model that the views keep:
    // the figures of a power's operations, once all are in, give its note
    costsArrived(state, { model, items }) {
        if (model !== state.parsed || !current(state, model))
            return state;
        const costs = state.costs?.of === model ? state.costs : {
            of: model, byFrom: new Map(), batch: [], count: 0,
            missing: new Map(model.why.map((group) => [group.power, group.rows.length])),
        };
        const complete = [];
        for (const item of items) {
            if (costs.byFrom.has(item.from))
                continue;
            costs.byFrom.set(item.from, item);
            if (item.kind !== 'op' || !costs.missing.has(item.power))
                continue;
            const left = costs.missing.get(item.power) - 1;
            costs.missing.set(item.power, left);
            if (left === 0)
                complete.push(item.power);
        }
        const notes = complete.length === 0 ? state.notes : [...state.notes, ...complete.flatMap((power) => noteOf(model, costs.byFrom, power))];
        return { ...state, costs: { ...costs, batch: items, count: costs.byFrom.size }, notes };
    },

    // the cursor moved to another statement: it is the one at hand now,
    // rather than one the mouse went over or a player stepped to before
    cursorAt: (state, { id }) => (state.cursor === id ? state : { ...state, cursor: id, pointed: null, stepped: null }),
    pointedAt: (state, { model, id }) => (state.pointed?.id === id && state.pointed?.model === model ? state : { ...state, pointed: id === null ? null : { model, id } }),
    pointedAway: (state) => (state.pointed === null ? state : { ...state, pointed: null }),
    linkingSet: (state, { on }) => ({ ...state, linking: on }),
    termLit: (state, { power }) => (state.term === power ? state : { ...state, term: power }),

    // a statement picked in a view: its words selected in the editor
    picked(state, { model, id }) {
        if (model.source.kind !== 'editor')
            return actions.said(state, { text: 'Its words are in the file, not in the editor.' });
        if (!current(state, model))
            return actions.said(state, { text: 'The program has changed since this tree was drawn.' });
        const span = model.spans?.get(model.tree.byId.get(id));
        return span ? { ...state, select: { from: span[0], to: span[1], seq: nextSeq(state.select) } } : state;
    },
    // a text for the editor: an example, a file, a link's; it closes the
    // exercise open
    loaded: (state, { text }) => ({ ...state, exercise: null, load: { text, seq: nextSeq(state.load) } }),

    execN: (state, { n }) => ({ ...state, exec: { n, k: 0, printed: null }, stepped: null }),
    execStep: (state, { k, node }) => ({
        ...state, exec: { ...state.exec, k, printed: null }, stepped: node ? { model: state.parsed, id: String(node.id) } : null,
    }),
    // the analyser's figures for a step of the run at a small n: kept only
    // where that step is still the one shown
    execPrinted(state, { key, lines }) {
        return key === execKey(state) ? { ...state, exec: { ...state.exec, printed: { key, lines } } } : state;
    },

    walkListing: (state, { listing }) => ({ ...state, walk: { ...fresh(state).walk, predict: state.walk.predict, listing }, stepped: null }),
    walkStep(state, { k }) {
        const order = walkOrderOf(state.parsed, state.walk.listing);
        const node = k > 0 ? order[k - 1] : null;
        return { ...state, walk: { ...state.walk, k, wrong: null, tries: 0, over: false }, stepped: node ? { model: state.parsed, id: String(node.id) } : null };
    },
    predictSet: (state, { on }) => ({ ...state, walk: { ...state.walk, predict: on, right: 0, asked: 0, wrong: null, tries: 0 } }),
    // a node guessed as the next entry in predict mode: a right guess
    // lists it; a wrong one is marked until the next guess
    guessed(state, { id }) {
        const order = walkOrderOf(state.parsed, state.walk.listing);
        const { walk } = state;
        // a guess once all is listed: the walk is over
        if (walk.k >= order.length)
            return order.length === 0 || walk.over ? state : { ...state, walk: { ...walk, over: true } };
        const first = walk.tries === 0;
        const asked = walk.asked + (first ? 1 : 0);
        if (String(order[walk.k].id) === id) {
            const right = walk.right + (first ? 1 : 0);
            const next = actions.walkStep(state, { k: walk.k + 1 });
            return { ...next, walk: { ...next.walk, right, asked } };
        }
        return { ...state, walk: { ...walk, asked, tries: walk.tries + 1, wrong: id } };
    },

    exerciseOpened(state, { def }) {
        const text = def.kind === 'cost' ? def.program : PROGRAM_START;
        const next = {
            ...state,
            exercise: { def, hidden: def.kind === 'cost', check: null, hint: 0, shown: false },
            term: null,
            load: { text, seq: nextSeq(state.load) },
        };
        return next;
    },
    // a text for the editor that keeps the exercise open: the program that
    // it asks about put back, or one set through the page's interface
    textReplaced: (state, { text }) => ({ ...state, load: { text, seq: nextSeq(state.load) } }),
    exerciseClosed: (state) => (state.exercise === null ? state : { ...state, exercise: null, term: null }),
    // a cost exercise's answer checked against the analyser's line for the
    // program asked about
    answerChecked(state, { text }) {
        const { exercise } = state;
        if (exercise?.def.kind !== 'cost')
            return state;
        if (!ofAsked(state) || shownLine(state) === null)
            return { ...state, exercise: { ...exercise, check: { verdict: 'changed' }, hint: 0 } };
        const read = readAnswer(text);
        if (read.error)
            return { ...state, exercise: { ...exercise, check: { verdict: 'unread', error: read.error, text }, hint: 0 } };
        const judged = judgeTerms(read.terms, shownLine(state));
        if (judged.overflowed)
            return { ...state, exercise: { ...exercise, check: { verdict: 'overflowed' }, hint: 0 } };
        const right = judged.terms.every((t) => t.kind === 'right');
        const check = { verdict: right ? 'right' : 'wrong', judged: judged.terms, line: shownLine(state) };
        const next = { ...state, term: null, exercise: { ...exercise, check, hint: 0, hidden: right ? false : exercise.hidden } };
        const { solved, tries } = progressOf(state, exercise.def);
        return withProgress(next, exercise.def, right ? { solved: true } : solved ? {} : { tries: tries + 1 });
    },
    // a program exercise checked by its button: the run shown judged
    programChecked(state) {
        const { exercise } = state;
        if (exercise?.def.kind !== 'program')
            return state;
        const line = shownLine(state);
        if (line === null)
            return { ...state, exercise: { ...exercise, check: { verdict: 'no-report' }, hint: 0 } };
        const refused = forbiddenUse(exercise.def, state.run.source.text);
        const judged = judgeTerms(printedTerms(line), exercise.def.target);
        const right = refused === null && line === exercise.def.target;
        // (a program whose figures overflowed has no terms to point at)
        const check = { verdict: right ? 'right' : 'wrong', judged: judged.terms ?? [], line, refused, version: state.version };
        const next = { ...state, term: null, exercise: { ...exercise, check, hint: 0 } };
        const { solved, tries } = progressOf(state, exercise.def);
        return withProgress(next, exercise.def, right ? { solved: true } : solved ? {} : { tries: tries + 1 });
    },
    hintAsked: (state) => (state.exercise?.check?.verdict !== 'wrong' ? state : { ...state, exercise: { ...state.exercise, hint: state.exercise.hint + 1 } }),
    answerShown(state) {
        const { exercise } = state;
        if (exercise === null)
            return state;
        const next = { ...state, term: null, exercise: { ...exercise, hidden: false, shown: true } };
        return progressOf(state, exercise.def).solved ? next : withProgress(next, exercise.def, { seen: true });
    },
    referenceOpened: (state) => ({ ...state, reference: { seq: nextSeq(state.reference) } }),
    progressLoaded: (state, { progress }) => ({ ...state, progress }),
};

// A power's note, from its operations' figures (all in), and the warnings
// underlined at its operations where the figures cancel or overflow.
function noteOf(model, byFrom, power) {
    const group = model.why.find((g) => g.power === power);
    const figures = group.rows.map((row) => byFrom.get(row.from)?.adds ?? null);
    const note = groupNote(group, figures);
    if (!note)
        return [];
    const marked = note.kind === 'rounding' ? []
        : note.kind === 'overflow' && group.rows.some((row, i) => overflowed(figures[i])) ? group.rows.filter((row, i) => overflowed(figures[i]))
            : group.rows;
    const warnings = marked.map((row) => ({
        from: row.span[0], to: row.span[1], text: `Line ${row.line}: ${row.words} adds ${byFrom.get(row.from).adds}. ${note.text}`,
    }));
    return [{ power, kind: note.kind, text: note.text, warnings }];
}
