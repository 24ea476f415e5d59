// The tour's part of the page's state and its actions: the lesson open,
// the learner's prediction of its program's cost, and the lessons done.
//
//   tour    {open: the lesson's id or null, check: the prediction judged
//           or null, shown: whether its answer was shown, first: whether
//           this is the browser's first visit}
//   focus   {view, seq}: a view asked to take the focus, or null
//
// A lesson's progress is kept in the exercises' progress map, under
// lesson:<id> (run/lessons.js lessonKey), as {solved, seen, tries}: solved
// where the prediction was right, seen where its answer was shown. Until
// then the answers are hidden (store/derive.js answersHidden) while the
// run shown is of the lesson's program.
import { nextSeq } from './store.js';
import { lessonKey, lessonOf } from '../run/lessons.js';
import { judgeTerms, readAnswer } from '../run/answer.js';
import { polynomialText } from '../run/report.js';
import { wordsOf } from '../run/source.js';

export const tourState = Object.freeze({
    tour: Object.freeze({ open: null, check: null, shown: false, first: false }),
    focus: null,
});

const NO_PROGRESS = Object.freeze({ solved: false, seen: false, tries: 0 });
export const lessonProgress = (state, id) => state.progress[lessonKey(id)] ?? NO_PROGRESS;
export const lessonDone = (state, id) => {
    const { solved, seen } = lessonProgress(state, id);
    return solved || seen;
};

const withLesson = (state, id, change) => ({
    ...state, progress: { ...state.progress, [lessonKey(id)]: { ...lessonProgress(state, id), ...change } },
});

const wordsKey = (text) => wordsOf(text).map(([from, to]) => text.slice(from, to)).join(' ');

// Whether the run shown is of the open lesson's program, as the editor
// holds it now.
export function ofLesson(state) {
    const { run, tour } = state;
    const lesson = lessonOf(tour.open);
    return lesson !== undefined && run !== null && run.source.kind === 'editor' && run.source.version === state.version
        && wordsKey(run.source.text) === wordsKey(lesson.program);
}

// The printed polynomial of the lesson's run, or null.
export const lessonLine = (state) => (ofLesson(state) && state.run.status === 0 && state.run.terms ? polynomialText(state.run.terms) : null);

// Whether the open lesson still asks for its prediction: the answers of its
// program stay hidden until then, unless an exercise is open in its place.
export const lessonAsking = (state) => state.tour.open !== null && state.exercise === null && !state.tour.shown
    && state.tour.check?.verdict !== 'right' && ofLesson(state);

// The name of the part of the page that the open lesson points at, or null.
export const tourTarget = (state) => lessonOf(state.tour.open)?.target ?? null;

export const tourActions = {
    tourOffered: (state, { first }) => ({ ...state, tour: { ...state.tour, first } }),
    // a lesson opened: its program is loaded by `loaded` beside it
    lessonOpened: (state, { id }) => (lessonOf(id) === undefined ? state
        : { ...state, tour: { ...state.tour, open: id, check: null, shown: false }, term: null }),
    lessonLeft: (state) => (state.tour.open === null ? state : { ...state, tour: { ...state.tour, open: null, check: null, shown: false } }),
    // a prediction of the lesson's cost, judged term by term against the
    // analyser's line for the lesson's program
    lessonAnswered(state, { text }) {
        const id = state.tour.open;
        if (id === null)
            return state;
        const line = lessonLine(state);
        if (line === null)
            return { ...state, tour: { ...state.tour, check: { verdict: 'changed' } } };
        const read = readAnswer(text);
        if (read.error)
            return { ...state, tour: { ...state.tour, check: { verdict: 'unread', error: read.error, text } } };
        const judged = judgeTerms(read.terms, line);
        if (judged.overflowed)
            return { ...state, tour: { ...state.tour, check: { verdict: 'overflowed' } } };
        const right = judged.terms.every((t) => t.kind === 'right');
        const next = { ...state, tour: { ...state.tour, check: { verdict: right ? 'right' : 'wrong', judged: judged.terms, line } } };
        const { solved, tries } = lessonProgress(state, id);
        return withLesson(next, id, right ? { solved: true } : solved ? {} : { tries: tries + 1 });
    },
    lessonShown(state) {
        const id = state.tour.open;
        if (id === null)
            return state;
        const next = { ...state, tour: { ...state.tour, shown: true } };
        return lessonProgress(state, id).solved ? next : withLesson(next, id, { seen: true });
    },
    focusAsked: (state, { view }) => ({ ...state, focus: { view, seq: nextSeq(state.focus) } }),
};
