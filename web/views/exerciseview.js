// The exercises: their list with each one's progress (kept in the
// browser), and the one open: its question, its answer box, its verdict
// and its hints. A cost exercise's answer is judged term by term against
// the analyser's line for its program; a program exercise is judged by
// the analyser's line for the editor's program, as it changes. The hints
// come a step at a time, each asked for (run/hints.js): which terms
// differ, then the statements that make one (marked in every view by its
// power of n), then one statement's arithmetic; the answer only on "Show
// the answer". #exercise carries data-verdict ('right', 'wrong', 'unread')
// after a check and data-hint-step (0 before any hint). This view alone
// writes #exercises and #exercise.
import { complexityText } from '../run/report.js';
import { hintSteps } from '../run/hints.js';
import { forbiddenUse, progressFrom } from '../run/exercises.js';
import { ofAsked, progressOf, shownLine } from '../store/actions.js';

const STORAGE_KEY = 'loopcost:exercises';
const NOT_KEPT = 'This browser does not keep the exercises\' progress (its storage is full or off): what is solved now is gone when the page closes.';

function loadProgress() {
    try {
        return progressFrom(localStorage.getItem(STORAGE_KEY) ?? '{}');
    } catch {
        return progressFrom('{}');
    }
}

// Whether the progress could be kept.
function saveProgress(progress) {
    try {
        localStorage.setItem(STORAGE_KEY, JSON.stringify(progress));
        return true;
    } catch {
        return false;
    }
}

const stateText = ({ solved, seen, tries }) => (solved ? 'solved' : seen ? 'answer seen' : tries > 0 ? `${tries} ${tries === 1 ? 'try' : 'tries'}` : 'not tried');

export function createExerciseView(elements, store, exercises) {
    const { list, panel, question, answerRow, answer, check, hint, more, reveal, close, share, restore } = elements;
    store.dispatch('progressLoaded', { progress: loadProgress() });
    let buttons = null;   // the list's buttons, by exercise, once drawn
    let refused = false;

    // The list is made once; then each button's standing is kept up to
    // date in place, so that the one focused stays focused.
    const makeList = () => {
        buttons = new Map(exercises.map((def) => {
            const button = document.createElement('button');
            button.type = 'button';
            button.dataset.exercise = def.id;
            button.dataset.kind = def.kind;
            if (def.kind === 'program')
                button.dataset.target = def.target;
            button.textContent = def.kind === 'cost' ? `What does it cost? ${def.title}` : `Write a program that costs ${def.title}`;
            const said = document.createElement('span');
            said.className = 'exercise-state';
            button.append(said);
            button.addEventListener('click', () => open(def));
            return [def, button];
        }));
        list.replaceChildren(...[...buttons.values()].map((button) => {
            const item = document.createElement('li');
            item.append(button);
            return item;
        }));
    };
    const drawList = (state) => {
        if (buttons === null)
            makeList();
        for (const [def, button] of buttons) {
            const progress = progressOf(state, def);
            button.dataset.solved = String(progress.solved);
            if (state.exercise?.def === def)
                button.setAttribute('aria-current', 'true');
            else
                button.removeAttribute('aria-current');
            button.lastChild.textContent = ` (${stateText(progress)})`;
        }
    };
    const open = (def) => {
        store.dispatch('exerciseOpened', { def });
        // at the frame, which lays out what the exercise changed anyway,
        // rather than at once and again (the answer's box is in the panel)
        requestAnimationFrame(() => {
            if (def.kind === 'cost' && store.state.exercise?.def === def)
                answer.focus({ preventScroll: true });
            panel.scrollIntoView({ block: 'nearest' });
        });
    };

    // What the open exercise says: its question, and its verdict and hints
    // as far as they were asked for.
    const render = (state) => {
        const { exercise } = state;
        panel.hidden = exercise === null;
        if (exercise === null) {
            delete panel.dataset.verdict;
            return;
        }
        const { def, check: checked } = exercise;
        panel.dataset.kind = def.kind;
        question.textContent = def.kind === 'cost'
            ? `${def.title}: ${def.question ?? 'what does this program cost? Write its polynomial in n.'}`
            : `Write a program that costs ${def.title}, in the editor: it is solved when the analyser prints ${def.target}.`;
        answerRow.hidden = def.kind !== 'cost';
        const lines = [];
        const changed = def.kind === 'cost' && state.run !== null && !ofAsked(state) && state.run.source.kind === 'editor';
        restore.hidden = !changed;
        let verdict = checked?.verdict ?? null;
        let steps = [];
        if (def.kind === 'program') {
            // the verdict follows the editor's program
            const line = shownLine(state);
            const refused = line === null ? null : forbiddenUse(def, state.run.source.text);
            if (line !== null && line === def.target && refused === null) {
                verdict = 'right';
                lines.push(`Solved: your program costs ${line}.`);
            } else if (checked && checked.verdict === 'wrong' && line !== null) {
                verdict = 'wrong';
                lines.push(refused ?? `Your program costs ${line}; the target is ${def.target}.`);
                if (checked.line === line)
                    steps = hintSteps(checked.judged, state.run.why, figuresOf(state));
            } else if (checked?.verdict === 'no-report' || (checked && line === null)) {
                verdict = null;
                lines.push('The program gives no report yet: the line below the editor says why.');
            }
        } else if (changed) {
            lines.push('The program is not the one asked about any more: put it back to answer.');
        } else if (verdict === 'unread') {
            const { at, why } = checked.error;
            const near = checked.text.slice(at, at + 1);
            lines.push(`That does not read as a polynomial in n${near ? `, from "${near}" (character ${at + 1})` : ''}: ${why}`);
        } else if (verdict === 'overflowed') {
            lines.push('The analyser\'s figure overflowed single precision (inf or nan): there is no exact cost to give. Show the answer to see it.');
        } else if (verdict === 'right') {
            lines.push(`Right: the analyser prints ${complexityText(checked.line)}.`);
            if (def.note)
                lines.push(def.note);
        } else if (verdict === 'wrong') {
            steps = hintSteps(checked.judged, state.parsed?.why ?? [], figuresOf(state));
        } else if (progressOf(state, def).solved && !exercise.shown) {
            lines.push('Solved before; try it again if you like.');
        }
        const shownSteps = verdict === 'wrong' ? steps.slice(0, Math.max(1, exercise.hint + 1)) : [];
        if (verdict === 'wrong' && def.kind === 'cost')
            lines.push('Not yet: try again, or ask for a hint.');
        lines.push(...shownSteps.map((step) => step.text));
        if (exercise.shown) {
            lines.push(def.kind === 'cost'
                ? `The answer: ${complexityText(def.answer ?? (ofAsked(state) ? shownLine(state) : null) ?? 'no report: the program has changed since it was asked about')}.`
                : `One answer:\n${def.solution}`);
            if (def.note)
                lines.push(def.note);
        }
        hint.textContent = lines.join('\n');
        if (verdict === 'right' || verdict === 'wrong' || verdict === 'unread')
            panel.dataset.verdict = verdict;
        else
            delete panel.dataset.verdict;
        panel.dataset.hintStep = String(exercise.shown && verdict === 'wrong' ? steps.length : verdict === 'wrong' ? shownSteps.length - 1 : 0);
        more.hidden = verdict !== 'wrong' || shownSteps.length >= steps.length;
        more.textContent = shownSteps.length === 1 ? 'A hint' : 'Another hint';
    };
    // what each operation adds, as the analyser printed it
    const figuresOf = (state) => {
        const figures = new Map();
        if (state.costs?.of === state.parsed) {
            for (const [from, item] of state.costs?.byFrom ?? [])
                figures.set(from, item.adds);
        }
        return figures;
    };

    // (with no exercise open, an edit or a run changes nothing here)
    store.subscribe((state) => (state.exercise === null ? [null] : [state.exercise, state.run, state.version, state.progress, state.costs]), (parts, state) => render(state));
    // the list, below the fold, is first drawn with the first run
    store.subscribe((state) => [state.progress, state.exercise?.def, state.run !== null], (parts, state) => {
        if (buttons !== null || state.run !== null)
            drawList(state);
    });
    // the marks of the hint shown: the operations of the power it points at
    store.subscribe((state) => [state.exercise], ([exercise], state) => {
        const checked = exercise?.check;
        if (!checked || checked.verdict !== 'wrong' || exercise.hint < 1)
            return;
        const steps = hintSteps(checked.judged, state.parsed?.why ?? [], new Map());
        const power = steps[Math.min(exercise.hint, steps.length - 1)]?.power ?? null;
        store.dispatch('termLit', { power });
    });
    store.subscribe((state) => state.progress, (progress, state, before) => {
        if (before === undefined || saveProgress(progress) || refused)
            return;
        refused = true;
        store.dispatch('saidStanding', { text: NOT_KEPT });
    });

    const checkNow = () => {
        const { exercise } = store.state;
        if (exercise?.def.kind === 'cost')
            store.dispatch('answerChecked', { text: answer.value });
        else if (exercise)
            store.dispatch('programChecked');
    };
    check.addEventListener('click', checkNow);
    answer.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') {
            event.preventDefault();
            checkNow();
        }
    });
    more.addEventListener('click', () => store.dispatch('hintAsked'));
    reveal.addEventListener('click', () => store.dispatch('answerShown'));
    close.addEventListener('click', () => store.dispatch('exerciseClosed'));
    restore.addEventListener('click', () => {
        const def = store.state.exercise?.def;
        if (def)
            store.dispatch('textReplaced', { text: def.program });
    });
    // the answer box empties as another exercise opens
    store.subscribe((state) => state.exercise?.def ?? null, () => {
        answer.value = '';
    });
    return {
        // opens the exercise of that id; false for none
        open(id) {
            const def = exercises.find((e) => e.id === id);
            if (def)
                open(def);
            return def !== undefined;
        },
        // opens a program of one's own as a cost exercise, its answer the
        // analyser's line for it; its progress is not kept
        ask(program) {
            open({ id: null, kind: 'cost', title: 'A program shared with you', program, answer: null });
        },
        // the id of the exercise open, for its link
        openId: () => store.state.exercise?.def.id,
        share,
    };
}
