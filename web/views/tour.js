// The tour: its lessons as a row of buttons, each marked done or not
// (data-done), "Start here" on a first visit and "Resume" after, and the
// lesson open: its text, the box where the learner predicts its program's
// cost before the page shows it (read by run/answer.js, judged by the
// store against the analyser's line), the exercise it ends in, and the way
// to the lesson before and after. Opening a lesson puts its program into
// the editor; the part of the page it points at is marked by the view that
// owns it. This view alone writes #tour.
import { complexityText } from '../run/report.js';
import { hintSteps } from '../run/hints.js';
import { LESSONS, lessonOf } from '../run/lessons.js';
import { lessonDone, lessonLine, ofLesson } from '../store/tour.js';

const VISITED_KEY = 'loopcost:visited';

// Whether this browser has opened the page before (and keeps it so from
// now on); a browser that keeps nothing has always a first visit.
function firstVisit() {
    try {
        const first = localStorage.getItem(VISITED_KEY) === null;
        localStorage.setItem(VISITED_KEY, '1');
        return first;
    } catch {
        return true;
    }
}

export function createTourView(elements, store, exercises) {
    const { start, list, lesson, title, text, answer, check, show, said, exercise, prev, next, leave } = elements;
    store.dispatch('tourOffered', { first: firstVisit() });

    const open = (id) => {
        const found = lessonOf(id);
        if (found === undefined)
            return false;
        store.dispatch('lessonOpened', { id });
        store.dispatch('loaded', { text: found.program });
        answer.value = '';
        answer.focus();
        return true;
    };
    const firstNotDone = (state) => LESSONS.find((l) => !lessonDone(state, l.id)) ?? null;

    const buttons = LESSONS.map((l, i) => {
        const item = document.createElement('li');
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.lesson = l.id;
        button.textContent = String(i + 1);
        button.title = l.title;
        button.setAttribute('aria-label', `Lesson ${i + 1}: ${l.title}`);
        button.addEventListener('click', () => open(l.id));
        item.append(button);
        list.append(item);
        return button;
    });

    const renderList = (state) => {
        LESSONS.forEach((l, i) => {
            const done = lessonDone(state, l.id);
            buttons[i].dataset.done = String(done);
            buttons[i].setAttribute('aria-label', `Lesson ${i + 1}: ${l.title}${done ? ' (done)' : ''}`);
            if (state.tour.open === l.id)
                buttons[i].setAttribute('aria-current', 'step');
            else
                buttons[i].removeAttribute('aria-current');
        });
        const resume = firstNotDone(state);
        const any = LESSONS.some((l) => lessonDone(state, l.id));
        start.hidden = state.tour.open !== null;
        start.textContent = resume === null ? 'Take the tour again' : any ? `Resume the tour: lesson ${LESSONS.indexOf(resume) + 1}` : 'Start here: the tour';
    };

    // What the lesson open says: its text, and its prediction as far as
    // it has gone.
    const renderLesson = (state) => {
        const id = state.tour.open;
        // (each key asks: an element that stays as it is is not written)
        if (lesson.hidden !== (id === null))
            lesson.hidden = id === null;
        if (id === null)
            return;
        const at = LESSONS.findIndex((l) => l.id === id);
        const l = LESSONS[at];
        title.textContent = `Lesson ${at + 1} of ${LESSONS.length}: ${l.title}`;
        text.textContent = l.text;
        const { check: checked, shown } = state.tour;
        const lines = [];
        const verdict = checked?.verdict ?? null;
        const line = lessonLine(state);
        if (state.run?.source.kind === 'editor' && state.run.source.version === state.version && !ofLesson(state))
            lines.push('The editor holds another program now: open the lesson again to put its program back.');
        else if (verdict === 'unread') {
            const { at: where, why } = checked.error;
            const near = checked.text.slice(where, where + 1);
            lines.push(`That does not read as a polynomial in n${near ? `, from "${near}" (character ${where + 1})` : ''}: ${why}`);
        } else if (verdict === 'overflowed') {
            lines.push('The analyser\'s figure overflowed single precision: there is no exact cost to predict. Show the answer to see it.');
        } else if (verdict === 'changed') {
            lines.push('The lesson\'s program has no report yet: wait for it, then check again.');
        } else if (verdict === 'right') {
            lines.push(`Right: the analyser prints ${complexityText(checked.line)}.`);
        } else if (verdict === 'wrong') {
            const steps = hintSteps(checked.judged, state.parsed?.why ?? [], new Map());
            lines.push(`Not yet. ${steps[0]?.text ?? ''} Try again, or show the answer.`);
        }
        if (shown && verdict !== 'right')
            lines.push(line === null ? 'The answer comes with the lesson\'s report.' : `The answer: ${complexityText(line)}.`);
        said.textContent = lines.join('\n');
        lesson.dataset.verdict = verdict ?? '';
        const answered = verdict === 'right' || shown;
        const def = exercises.find((e) => e.id === l.exercise);
        exercise.hidden = !answered || def === undefined;
        if (def)
            exercise.textContent = `Now an exercise: ${def.kind === 'cost' ? def.title : `write a program that costs ${def.title}`}`;
        prev.disabled = at === 0;
        next.textContent = at === LESSONS.length - 1 ? 'Finish the tour' : 'Next lesson';
    };

    store.subscribe((state) => [state.progress, state.tour.open], (parts, state) => renderList(state));
    store.subscribe((state) => [state.tour, state.run, state.runState, state.version, state.parsed], (parts, state) => renderLesson(state));

    start.addEventListener('click', () => open((firstNotDone(store.state) ?? LESSONS[0]).id));
    check.addEventListener('click', () => store.dispatch('lessonAnswered', { text: answer.value }));
    answer.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') {
            event.preventDefault();
            store.dispatch('lessonAnswered', { text: answer.value });
        }
    });
    show.addEventListener('click', () => store.dispatch('lessonShown'));
    exercise.addEventListener('click', () => {
        const def = exercises.find((e) => e.id === lessonOf(store.state.tour.open)?.exercise);
        if (def)
            store.dispatch('exerciseOpened', { def });
    });
    const step = (by) => {
        const at = LESSONS.findIndex((l) => l.id === store.state.tour.open);
        const to = LESSONS[at + by];
        if (to) {
            open(to.id);
        } else {
            store.dispatch('lessonLeft');
            start.focus();
        }
    };
    prev.addEventListener('click', () => step(-1));
    next.addEventListener('click', () => step(1));
    leave.addEventListener('click', () => {
        store.dispatch('lessonLeft');
        start.focus();
    });
    return {
        // opens the lesson of that id; false for none
        open,
    };
}
