// The tour under plain node --test, with the native command as the oracle:
// every lesson's program gives a report and its exercise is bundled; a
// lesson's answers stay hidden until its prediction is right or its answer
// shown, and only while the run shown is of its program; a prediction is
// judged against the command's line and kept in the exercises' progress
// map; lesson links are read; a diagnostic is said in words before its
// numbers, with "did you mean" for a keyword in another case; each
// listing label is said in words; and the run at a small n is explained
// where its end differs from the printed polynomial at that n.
//   LOOPCOST=... node --test tour.test.mjs
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createStore } from '../store/store.js';
import { actions, initialState } from '../store/actions.js';
import { answersHidden } from '../store/derive.js';
import { lessonDone, tourTarget } from '../store/tour.js';
import { LESSONS, lessonKey } from '../run/lessons.js';
import { EXERCISES, progressFrom } from '../run/exercises.js';
import { didYouMean, labelMeaning, messageInWords, roundingNote } from '../run/explain.js';
import { complexityTerms, printedCost } from '../run/report.js';
import { lessonFromLink, lessonLink } from '../page/links.js';
import { givenN, native, nativeCost, programs } from './programs.mjs';
import { modelOf } from './models.mjs';

const TARGETS = new Set(['report', 'why', 'exec', 'tree']);

// A store with a lesson open and its program run and shown.
function lessonShown(lesson) {
    const store = createStore(initialState, actions);
    store.dispatch('lessonOpened', { id: lesson.id });
    store.dispatch('loaded', { text: lesson.program });
    store.dispatch('edited');
    store.dispatch('runShown', { model: modelOf(lesson.program, store.state.version).model });
    return store;
}

// Another program typed into the editor and shown.
function otherShown(store, text) {
    store.dispatch('edited');
    store.dispatch('runShown', { model: modelOf(text, store.state.version).model });
}

const lineOf = (text) => printedCost(0, native(text).stdout.toString('utf8'));

describe('the lessons', () => {
    test('ids are distinct, each points at a part of the page and ends in a bundled exercise', () => {
        assert.equal(new Set(LESSONS.map((l) => l.id)).size, LESSONS.length);
        for (const lesson of LESSONS) {
            assert.ok(TARGETS.has(lesson.target), `${lesson.id}: ${lesson.target}`);
            assert.ok(EXERCISES.some((e) => e.id === lesson.exercise), `${lesson.id}: ${lesson.exercise}`);
            const sentences = lesson.text.split(/(?<=[.:?])\s+(?=[A-Z0-9])/).length;
            assert.ok(sentences >= 2 && sentences <= 4, `${lesson.id}: ${sentences} sentences`);
        }
    });

    for (const lesson of LESSONS) {
        test(`${lesson.id}: hidden until predicted, judged against the command's line`, () => {
            const store = lessonShown(lesson);
            const line = lineOf(lesson.program);
            assert.ok(line !== null, `${lesson.id} gives a report`);
            assert.equal(tourTarget(store.state), lesson.target);
            assert.equal(answersHidden(store.state), true, 'hidden before a prediction');
            // a wrong guess: a term off by one hundredth of its coefficient
            store.dispatch('lessonAnswered', { text: `${line.replace(/ \* /g, '*')} + 0.01` });
            assert.equal(store.state.tour.check.verdict, 'wrong');
            assert.equal(answersHidden(store.state), true, 'still hidden after a wrong guess');
            assert.deepEqual(store.state.progress[lessonKey(lesson.id)], { solved: false, seen: false, tries: 1 });
            assert.equal(lessonDone(store.state, lesson.id), false);
            store.dispatch('lessonAnswered', { text: line.replace(/ \* /g, '*') });
            assert.equal(store.state.tour.check.verdict, 'right', `${lesson.id}: ${line}`);
            assert.equal(answersHidden(store.state), false, 'shown once right');
            assert.equal(lessonDone(store.state, lesson.id), true);
            // the progress map reads back as it is saved
            assert.deepEqual(progressFrom(JSON.stringify(store.state.progress))[lessonKey(lesson.id)], { solved: true, seen: false, tries: 1 });
        });
    }

    const WRONG = [
        ['an answer that does not read', 'n^', 'unread'],
        ['a term too many', 'n + 5', 'wrong'],
        ['the constant missing', '0', 'wrong'],
    ];
    for (const [what, answer, verdict] of WRONG) {
        test(`one-op: ${what} is ${verdict}, and the answers stay hidden`, () => {
            const store = lessonShown(LESSONS[0]);
            store.dispatch('lessonAnswered', { text: answer });
            assert.equal(store.state.tour.check.verdict, verdict);
            assert.equal(answersHidden(store.state), true);
        });
    }

    test('the answer shown marks the lesson seen, not solved, and shows the answers', () => {
        const store = lessonShown(LESSONS[2]);
        store.dispatch('lessonShown');
        assert.equal(answersHidden(store.state), false);
        assert.deepEqual(store.state.progress[lessonKey(LESSONS[2].id)], { solved: false, seen: true, tries: 0 });
        assert.equal(lessonDone(store.state, LESSONS[2].id), true);
    });

    test('another program in the editor is not hidden, and a prediction then is not judged', () => {
        const store = lessonShown(LESSONS[1]);
        otherShown(store, 'BEGIN OP 7 END');
        assert.equal(answersHidden(store.state), false);
        store.dispatch('lessonAnswered', { text: '7' });
        assert.equal(store.state.tour.check.verdict, 'changed');
        assert.equal(store.state.progress[lessonKey(LESSONS[1].id)], undefined);
        // the same words laid out otherwise are the lesson's program
        otherShown(store, LESSONS[1].program.replace(/\n\s*/g, ' '));
        assert.equal(answersHidden(store.state), true);
    });

    test('an exercise opened from a lesson takes over; leaving the tour shows everything', () => {
        const store = lessonShown(LESSONS[3]);
        store.dispatch('exerciseOpened', { def: EXERCISES.find((e) => e.id === LESSONS[3].exercise) });
        assert.equal(store.state.tour.open, LESSONS[3].id);
        assert.equal(answersHidden(store.state), true, "the exercise's own hiding");
        store.dispatch('answerShown');
        assert.equal(answersHidden(store.state), false, 'the lesson does not hide the exercise shown');
        const back = lessonShown(LESSONS[3]);
        back.dispatch('lessonLeft');
        assert.equal(answersHidden(back.state), false);
        assert.equal(tourTarget(back.state), null);
    });

    test('a lesson of no id is not opened', () => {
        const store = createStore(initialState, actions);
        store.dispatch('lessonOpened', { id: 'no-such-lesson' });
        assert.equal(store.state.tour.open, null);
    });
});

describe('lesson links', () => {
    const ids = LESSONS.map((l) => l.id);
    const at = (hash) => {
        globalThis.location = { href: `file:///page.html${hash}`, hash };
        try {
            return lessonFromLink(ids);
        } finally {
            delete globalThis.location;
        }
    };
    const CASES = [
        ['#lesson=nested', { id: 'nested' }],
        ['#lesson=no-such', { failed: /names a lesson that this page does not have/ }],
        ['#lesson=%E0%A4%A', { failed: /does not name a lesson that can be read/ }],
        ['#exercise=nested', null],
        ['', null],
    ];
    for (const [hash, want] of CASES) {
        test(`${JSON.stringify(hash)} reads as ${JSON.stringify(want)}`, () => {
            const got = at(hash);
            if (want?.failed)
                assert.match(got.failed, want.failed);
            else
                assert.deepEqual(got, want);
        });
    }
    test('every lesson\'s link reads back as its lesson', () => {
        for (const id of ids) {
            globalThis.location = { href: 'file:///page.html', hash: '' };
            const link = lessonLink(id);
            delete globalThis.location;
            assert.deepEqual(at(link.slice(link.indexOf('#'))), { id });
        }
    });
});

describe('words before numbers', () => {
    const stopped = programs.filter((p) => p.status === 1);
    test('every diagnostic of the cases is said first in words, with no kind number and no num=', () => {
        let said = 0;
        for (const p of stopped) {
            const message = p.output.toString('utf8');
            const words = messageInWords(message);
            if (/^Syntax error/.test(message)) {
                assert.ok(words !== null, `${p.name}: ${message}`);
                assert.doesNotMatch(words, /num=|\(kind|\b1[0-6]\b(?! times)|\([1245]\)/, `${p.name}: ${words}`);
                said++;
            }
        }
        assert.ok(said > 10);
    });
    const MEANT = [
        ['BEGIN Loop n OP 1 END END', /"Loop".*Did you mean LOOP\?/],
        ['BEGIN Op 1 END', /"Op".*Did you mean OP\?/],
        ['begin OP 1 END', /"begin".*Did you mean BEGIN\?/],
        ['BEGIN LOOP n OP 1 end END', /"end".*Did you mean END\?/],
        ['BEGIN 7 END', /starts with "7"\.$/],
        ['BEGIN END', /^An END came where a statement must start/],
        ['BEGIN LOOP n OP 1', /^The program ended inside a loop\.$/],
        ['BEGIN OP 1', /^The program ended without its closing END\.$/],
    ];
    for (const [program, want] of MEANT) {
        test(`${JSON.stringify(program)}: ${want}`, () => {
            const { stdout, status } = native(program);
            assert.equal(status, 1);
            assert.match(messageInWords(stdout.toString('utf8')), want);
        });
    }
    test('a report has no message to say, and a count in another case gets its did-you-mean', () => {
        assert.equal(messageInWords(native('BEGIN OP 1 END').stdout.toString('utf8')), null);
        assert.match(didYouMean('N'), /Did you mean n\? .*lower-case n/);
        assert.match(didYouMean('Loop'), /Did you mean LOOP\?/);
        assert.equal(didYouMean('m'), '');
        assert.equal(didYouMean('n'), '');
    });
    test('each label of the listings is said in words, naming itself', () => {
        const { model } = modelOf('BEGIN LOOP n OP 1 END LOOP 2.5 OP 2 END END');
        const said = new Map(model.tree.nodes.map((node) => [node.label.split(' ')[0], labelMeaning(node)]));
        assert.deepEqual([...said.keys()].sort(), ['LOOP-Stmt1', 'LOOP-Stmt2', 'OP-Stmt', 'Stmtlist']);
        for (const [label, meaning] of said)
            assert.ok(meaning.startsWith(`${label}: `), meaning);
        assert.match(said.get('LOOP-Stmt2'), /rounded/);
    });
});

describe('the run at a small n against the printed polynomial', () => {
    // a program, an n, and whether the run's end differs from the printed
    // polynomial at that n
    const CASES = [
        ['BEGIN LOOP n OP 0.005 OP 0.005 OP 0.005 END END', 2, true],
        ['BEGIN LOOP n OP 0.005 OP 0.005 OP 0.005 END END', 0, false],
        ['BEGIN LOOP n OP 0.004 END END', 3, true],
        ['BEGIN LOOP n LOOP n OP 1 END OP 4 END LOOP 3 OP 2 END END', 2, false],
        ['BEGIN LOOP n OP 0.25 END END', 3, false],
        ['BEGIN LOOP n LOOP n OP 0.333 END END END', 3, true],
    ];
    for (const [program, n, differs] of CASES) {
        test(`${program} at n = ${n}: ${differs ? 'said' : 'nothing to say'}`, () => {
            const { model } = modelOf(program);
            const end = nativeCost(givenN(program, n));
            const note = roundingNote(model.terms, n, end);
            if (!differs) {
                assert.equal(note, null);
                return;
            }
            assert.ok(note !== null, `${program} at ${n}: ${end}`);
            assert.ok(note.includes(`the run ends at ${end}`), note);
            assert.ok(note.includes(nativeCost(program)), note);
            assert.ok(note.includes(`at n = ${n}`), note);
        });
    }
    test('an overflowed figure is not compared', () => {
        const program = 'BEGIN LOOP n OP 3e38 OP 3e38 END END';
        assert.equal(roundingNote(complexityTerms(nativeCost(program)), 2, nativeCost(givenN(program, 2))), null);
        assert.equal(roundingNote(complexityTerms('0.01 * n^1'), 2, null), null);
    });
});
