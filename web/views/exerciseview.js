// The exercises: their list, each one's progress (solved, seen, tries)
// kept in the browser, and the one open, its question, its answer box and
// its hints. A cost exercise's answer is judged term by term against the
// analyser's line for its program (the run shown); a program exercise is
// solved when the analyser's line for the editor's program is its target.
// A hint names the terms that differ and marks the operations that make
// the first of them (onMarkTerm), then shows one of their rows at a time.
// The page opens an exercise's program and hides the answers while a cost
// exercise is open (onOpen, onReveal, onClose). This view alone writes
// #exercises and #exercise.
import { judgeTerms, printedTerms, readAnswer } from '../run/answer.js';
import { termColour } from '../run/why.js';
import { complexityText, polynomialText, powerName } from '../run/report.js';

const STORAGE_KEY = 'loopcost:exercises';
const NOT_READ = 'That does not read as a polynomial in n: write it as a person would, such as n^2 + 4n + 6 or 1.5n.';

const termName = (power) => (power === 0 ? 'the constant' : powerName(power));

function loadProgress() {
    try {
        return JSON.parse(localStorage.getItem(STORAGE_KEY) ?? '{}') ?? {};
    } catch {
        return {};
    }
}

function saveProgress(progress) {
    try {
        localStorage.setItem(STORAGE_KEY, JSON.stringify(progress));
    } catch {
        // a browser that keeps nothing keeps no progress either
    }
}

// What a term's verdict says: the learner's (given) against the analyser's
// line (printed), for a cost or a program exercise.
function verdictLine(term, yours) {
    if (term.right)
        return `${termName(term.power)}: right.`;
    if (term.given === null)
        return `${termName(term.power)}: ${yours} has none; it should be ${term.printed}.`;
    if (term.printed === null)
        return `${termName(term.power)}: ${yours} has one; there is none.`;
    return `${termName(term.power)}: ${yours} is not ${term.printed}.`;
}

export function createExerciseView({ list, panel, question, answerRow, answer, check, hint, more, reveal, close }, exercises, { onOpen, onReveal, onClose, onMarkTerm }) {
    let progress = loadProgress();
    let open = null;      // the exercise open
    let model = null;     // the run shown
    let figures = new Map();  // an operation's first position -> what it adds, printed
    let wrong = null;     // the power of the first term that differs, after a check
    let rowShown = 0;     // the hints of rows shown for it

    let asked = { solved: false, seen: false, tries: 0 };  // a shared program's
    const stateOf = (exercise) => (exercise.id === null ? asked : progress[exercise.id] ?? { solved: false, seen: false, tries: 0 });
    const setState = (exercise, change) => {
        if (exercise.id === null) {
            asked = { ...asked, ...change };
            return;
        }
        progress = { ...progress, [exercise.id]: { ...stateOf(exercise), ...change } };
        saveProgress(progress);
        drawList();
    };
    const drawList = () => {
        list.replaceChildren(...exercises.map((exercise) => {
            const item = document.createElement('li');
            const button = document.createElement('button');
            button.type = 'button';
            const { solved, seen, tries } = stateOf(exercise);
            button.dataset.exercise = exercise.id;
            button.dataset.kind = exercise.kind;
            button.dataset.solved = String(solved);
            if (exercise.kind === 'program')
                button.dataset.target = exercise.target;
            if (open === exercise)
                button.setAttribute('aria-current', 'true');
            const said = solved ? 'solved' : seen ? 'answer seen' : tries > 0 ? `${tries} ${tries === 1 ? 'try' : 'tries'}` : 'not tried';
            button.textContent = exercise.kind === 'cost' ? `What does it cost? ${exercise.title}` : `Write a program that costs ${exercise.title}`;
            const state = document.createElement('span');
            state.className = 'exercise-state';
            state.textContent = ` (${said})`;
            button.append(state);
            button.addEventListener('click', () => openExercise(exercise));
            item.append(button);
            return item;
        }));
    };

    // the printed line of the run shown, if it is of the program asked about
    const lineOf = (wanted) => {
        if (!model || model.source.kind !== 'editor' || model.status !== 0 || !model.terms)
            return null;
        if (wanted !== null && model.source.text !== wanted)
            return null;
        return polynomialText(model.terms);
    };
    const say = (...lines) => {
        hint.textContent = lines.filter(Boolean).join('\n');
    };
    const solve = () => {
        setState(open, { solved: true });
        wrong = null;
        more.hidden = true;
        onMarkTerm(null);
    };
    // the terms judged: the first that differs marked, its rows to come
    const judged = (terms, yours) => {
        const differs = terms.find((t) => !t.right);
        wrong = differs ? differs.power : null;
        rowShown = 0;
        const rows = wrong === null ? [] : rowsOf(wrong);
        more.hidden = rows.length === 0;
        onMarkTerm(rows.length > 0 ? String(termColour(wrong)) : null);
        return [
            ...terms.map((t) => verdictLine(t, yours)),
            rows.length > 0 ? `The operations that make ${termName(wrong)} are marked in the program.` : '',
            'Try again.',
        ].filter(Boolean);
    };
    const rowsOf = (power) => model.why.filter((group) => group.power === power).flatMap((group) => group.rows);

    const checkCost = () => {
        const line = lineOf(open.program);
        if (line === null) {
            say('The program is not the one asked about any more: open the exercise again to have it back.');
            return;
        }
        const given = readAnswer(answer.value);
        if (given === null) {
            say(NOT_READ);
            return;
        }
        const terms = judgeTerms(given, line);
        if (terms.every((t) => t.right)) {
            solve();
            say(`Right: the analyser prints ${complexityText(line)}.`);
            return;
        }
        setState(open, { tries: stateOf(open).tries + 1 });
        say(...judged(terms, 'yours'));
    };
    const checkProgram = (byButton) => {
        const line = lineOf(null);
        if (line === null) {
            if (byButton)
                say('The program gives no report yet: the line below the editor says why.');
            return;
        }
        if (line === open.target) {
            if (!stateOf(open).solved || byButton)
                say(`Solved: your program costs ${line}.`);
            solve();
            return;
        }
        if (!byButton)
            return;
        setState(open, { tries: stateOf(open).tries + 1 });
        say(`Your program costs ${line}; the target is ${open.target}.`, ...judged(judgeTerms(printedTerms(line), open.target), "your program's"));
    };

    function openExercise(exercise) {
        open = exercise;
        if (exercise.id === null)
            asked = { solved: false, seen: false, tries: 0 };
        wrong = null;
        panel.hidden = false;
        panel.dataset.kind = exercise.kind;
        question.textContent = exercise.kind === 'cost'
            ? `${exercise.title}: what does this program cost? Write its polynomial in n.`
            : `Write a program that costs ${exercise.title}, in the editor: it is solved when the analyser prints ${exercise.target}.`;
        answerRow.hidden = exercise.kind !== 'cost';
        answer.value = '';
        more.hidden = true;
        say(stateOf(exercise).solved ? 'Solved before; try it again if you like.' : '');
        onMarkTerm(null);
        drawList();
        onOpen(exercise);
        if (exercise.kind === 'cost')
            answer.focus();
    }

    check.addEventListener('click', () => (open?.kind === 'cost' ? checkCost() : open && checkProgram(true)));
    answer.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') {
            event.preventDefault();
            checkCost();
        }
    });
    more.addEventListener('click', () => {
        if (wrong === null)
            return;
        const rows = rowsOf(wrong);
        const row = rows[rowShown % rows.length];
        rowShown++;
        const figure = figures.get(row.from);
        const loops = row.loops.map((loop) => ` × ${loop.count} (${loop.words}, line ${loop.line})`).join('');
        say(`A row of ${termName(wrong)}: ${row.words} (line ${row.line})${loops}${figure ? ` = ${figure}` : ''}.`, rows.length > 1 ? `(${rowShown % rows.length || rows.length} of ${rows.length}; another hint shows the next.)` : '');
    });
    reveal.addEventListener('click', () => {
        if (!open)
            return;
        if (!stateOf(open).solved)
            setState(open, { seen: true });
        const answerOf = () => open.answer ?? lineOf(open.program) ?? 'no report: the program has changed since it was asked about';
        say(open.kind === 'cost'
            ? `The answer: ${complexityText(answerOf())}.`
            : `One answer:\n${open.solution}`);
        onMarkTerm(null);
        onReveal(open);
    });
    const closeExercise = () => {
        if (!open)
            return;
        open = null;
        panel.hidden = true;
        onMarkTerm(null);
        drawList();
        onClose();
    };
    close.addEventListener('click', closeExercise);
    return {
        // the run shown: a program exercise is judged on each. (The list,
        // below the fold, is first drawn with the first run, after the
        // editor is there.)
        show(shown) {
            if (!list.hasChildNodes())
                drawList();
            model = shown;
            figures = new Map();
            if (open?.kind === 'program')
                checkProgram(false);
        },
        // what each operation adds, for the hints' rows (costview.js)
        addCosts(items, shown) {
            if (shown !== model)
                return;
            for (const item of items) {
                if (item.kind === 'op')
                    figures.set(item.from, item.adds);
            }
        },
        // opens the exercise of that id; false for none
        open(id) {
            const exercise = exercises.find((e) => e.id === id);
            if (exercise)
                openExercise(exercise);
            return exercise !== undefined;
        },
        // the exercise open, if any, closed: another program comes in
        close: closeExercise,
        // opens a program of one's own as a cost exercise, its answer the
        // analyser's line for it; its progress is not kept
        ask(program) {
            openExercise({ id: null, kind: 'cost', title: 'A program shared with you', program, answer: null });
        },
    };
}
