// The page's store and its actions, under plain node --test: the state
// that each action leaves, with models of the native command's runs. What
// is checked is what a learner sees of it: late answers dropped once their
// run or step is gone, the walk's score a listing's own, the exercises'
// verdicts, the status line's standing note, and the costs that the cost
// view hands on from its workers.
import { describe, mock, test } from 'node:test';
import assert from 'node:assert/strict';
import { createStore } from '../store/store.js';
import { actions, initialState } from '../store/actions.js';
import { editorPagePart, execAt, execKey, linkedOf, statusText, warningsOf } from '../store/derive.js';
import { EXERCISES } from '../run/exercises.js';
import { ordinal } from '../run/exec.js';
import { pairedLoop, statementAtPosition } from '../editor/statements.js';
import { nativeCost } from './programs.mjs';
import { modelOf } from './models.mjs';
import { createCostView } from '../views/costview.js';

const NESTED = 'BEGIN\n  LOOP n\n    LOOP n\n      OP 1\n    END\n    OP 4\n  END\n  LOOP 3\n    OP 2\n  END\nEND\n';

// A store whose editor holds `text`, run and shown.
function shown(text) {
    const store = createStore(initialState, actions);
    store.dispatch('edited');
    const { model } = modelOf(text, store.state.version);
    store.dispatch('runShown', { model });
    return { store, model };
}

// A batch of costs as the cost worker sends them: each operation's figure
// as the command prints it for the operation inside its loops.
function opCosts(model) {
    return model.why.flatMap((group) => group.rows.map((row) => ({
        from: row.from, kind: 'op', power: row.power,
        adds: nativeCost(`BEGIN ${row.loops.map((loop) => `LOOP ${loop.count} `).join('')}${row.words}${' END'.repeat(row.loops.length)} END`),
        cost: '', lines: [],
    })));
}

describe('the store', () => {
    test('a view subscribed is told each change of its part, in order, and an action dispatched while telling comes after', () => {
        const seen = [];
        const store = createStore({ a: 0, b: 0 }, {
            a: (state) => ({ ...state, a: state.a + 1 }),
            b: (state) => ({ ...state, b: state.b + 1 }),
            same: (state) => state,
        });
        store.subscribe((state) => state.a, (a) => {
            seen.push(`a${a}`);
            if (a === 1)
                store.dispatch('b');
        });
        store.subscribe((state) => [state.b], ([b]) => seen.push(`b${b}`));
        store.dispatch('a');
        store.dispatch('same');
        assert.deepEqual(seen, ['a0', 'b0', 'a1', 'b1']);
        assert.throws(() => store.dispatch('no-such-action'), /no action/);
    });
});

describe('late parts of a run', () => {
    test('costs of a run are kept while its text stands, and dropped after an edit or another run', () => {
        const { store, model } = shown(NESTED);
        const items = opCosts(model);
        store.dispatch('costsArrived', { model, items: items.slice(0, 1) });
        assert.equal(store.state.costs.count, 1);
        store.dispatch('edited');
        store.dispatch('costsArrived', { model, items: items.slice(1) });
        assert.equal(store.state.costs.count, 1, 'after an edit');
        const other = shown('BEGIN OP 1 END');
        other.store.dispatch('costsArrived', { model, items });
        assert.equal(other.store.state.costs, null, 'of another run');
    });

    test('a syntax error keeps the last program that parsed, and its costs are not taken as the text\'s', () => {
        const { store, model } = shown(NESTED);
        store.dispatch('edited');
        const broken = modelOf('BEGIN OP 1', store.state.version).model;
        store.dispatch('runShown', { model: broken });
        assert.equal(store.state.parsed, model);
        store.dispatch('costsArrived', { model, items: opCosts(model) });
        assert.equal(store.state.costs, null);
        assert.deepEqual(editorPagePart(store.state).statements, [], 'no marks on the text of the error');
        assert.equal(editorPagePart(store.state).ran, null);
    });

    test('figures that cancel give a note and a warning at each operation once all are in; a printed 0.00 is no term', () => {
        for (const text of ['BEGIN OP 1 OP -1 END', 'BEGIN OP 1 OP -1 OP 0 END', 'BEGIN LOOP n OP 2 END LOOP n OP -2 END END']) {
            const { store, model } = shown(text);
            assert.equal(model.why[0].term, null, `${text}: no printed term of its power`);
            const items = opCosts(model);
            store.dispatch('costsArrived', { model, items: items.slice(0, -1) });
            assert.deepEqual(store.state.notes, [], `${text}: not before the last figure`);
            store.dispatch('costsArrived', { model, items: items.slice(-1) });
            assert.deepEqual(store.state.notes.map((note) => note.kind), ['cancel'], text);
            assert.equal(store.state.notes[0].warnings.length, items.length, text);
            assert.equal(warningsOf(store.state).length, model.warnings.length + items.length, text);
        }
    });

    test('the figures of a step at a small n are kept only while that step is shown', () => {
        const { store } = shown(NESTED);
        store.dispatch('execStep', { k: 3 });
        const key = execKey(store.state);
        store.dispatch('execStep', { k: 4 });
        store.dispatch('execPrinted', { key, lines: ['1.00'] });
        assert.equal(store.state.exec.printed, null, 'a late answer for step 3');
        store.dispatch('execPrinted', { key: execKey(store.state), lines: ['2.00'] });
        assert.deepEqual(store.state.exec.printed.lines, ['2.00']);
        store.dispatch('execN', { n: '3' });
        assert.equal(store.state.exec.printed, null);
        assert.equal(store.state.exec.k, 0);
    });

    test('a new run starts the steps again, and what has run is shown beside the program only for its text', () => {
        const { store, model } = shown(NESTED);
        store.dispatch('execStep', { k: 5 });
        assert.ok(editorPagePart(store.state).ran instanceof Map);
        store.dispatch('edited');
        assert.equal(editorPagePart(store.state).ran, null, 'after an edit');
        store.dispatch('runShown', { model: modelOf(NESTED, store.state.version).model });
        assert.equal(store.state.exec.k, 0);
        assert.notEqual(store.state.parsed, model);
    });

    test('LOOP 0 is run: its body is skipped in one step', () => {
        const { store } = shown('BEGIN LOOP 0 OP 1 END OP 2 END');
        store.dispatch('execStep', { k: 1 });
        const { plan, at } = execAt(store.state);
        assert.equal(plan.steps, 2n);
        assert.deepEqual([at.current.iteration, at.current.of], [0n, 0n]);
    });

    test('ordinals', () => {
        const table = [[1n, '1st'], [2n, '2nd'], [3n, '3rd'], [4n, '4th'], [11n, '11th'], [12n, '12th'], [13n, '13th'], [21n, '21st'], [22n, '22nd'], [111n, '111th'], [113n, '113th'], [123n, '123rd']];
        for (const [k, said] of table)
            assert.equal(ordinal(k), said);
    });
});

describe('the cost view', () => {
    // The cost view over the store, its workers the test's: what each was
    // sent, and a way to answer as a worker does.
    function costView(store) {
        const workers = [];
        createCostView({ textContent: '' }, store, (answer) => {
            const worker = { sent: [], answer, postMessage: (message) => worker.sent.push(message) };
            workers.push(worker);
            return worker;
        }, { visibleRanges: () => [[0, 10]] });
        return workers;
    }
    const costed = (store) => store.state.costs?.count ?? 0;

    test('the lines in view go to the store at once, the other batches a lot at a time, and a dropped run\'s never', () => {
        mock.timers.enable({ apis: ['setTimeout'] });
        try {
            const { store, model } = shown(NESTED);
            const workers = costView(store);
            assert.equal(workers.length, 2);
            const [a, b, c] = opCosts(model);
            const answer = (k, items, first, done) => {
                const { id } = workers[k].sent.at(-1);
                workers[k].answer({ id, items, times: [], first, done });
            };
            answer(0, [a], true, false);
            assert.equal(costed(store), 1, 'the first batch at once');
            answer(1, [], true, false);
            answer(0, [b], false, false);
            assert.equal(costed(store), 1, 'a later batch gathered');
            mock.timers.tick(49);
            assert.equal(costed(store), 1, 'still gathered');
            mock.timers.tick(1);
            assert.equal(costed(store), 2, 'then sent');
            answer(0, [], false, true);
            answer(1, [c], false, true);
            assert.equal(costed(store), 3, 'the last batch at once');

            // a batch gathered when the text changes is not sent
            const again = shown(NESTED);
            const others = costView(again.store);
            const [x, y] = opCosts(again.model);
            const reply = (k, items, first, done) => others[k].answer({ id: others[k].sent.at(-1).id, items, times: [], first, done });
            reply(0, [x], true, false);
            reply(1, [], true, false);
            reply(1, [y], false, false);
            again.store.dispatch('edited');
            const { model: next } = modelOf(NESTED, again.store.state.version);
            again.store.dispatch('runShown', { model: next });
            mock.timers.tick(50);
            assert.equal(again.store.state.costs, null, 'nothing of the run before');
            assert.equal(others[0].sent.at(-1).type, 'statements', 'the new run\'s statements asked for');
            reply(0, opCosts(next).slice(0, 1), true, false);
            assert.deepEqual([...again.store.state.costs.byFrom.keys()], [x.from], 'the new run\'s first batch alone');
        } finally {
            mock.timers.reset();
        }
    });
});

describe('the statement at hand', () => {
    // the nested example's statements: the outer loop, the inner loop, OP 1,
    // OP 4, the counted loop and OP 2
    const { model } = modelOf(NESTED);
    const at = (words, offset = 0) => NESTED.indexOf(words) + offset;
    const find = (words) => model.statements.find((s) => s.from === NESTED.indexOf(words));

    test('a cursor just after a statement\'s last word is at that statement, not at the loop around it', () => {
        assert.equal(statementAtPosition(model.statements, at('OP 4', 4)), find('OP 4'));
        assert.equal(statementAtPosition(model.statements, at('OP 4')), find('OP 4'));
        assert.equal(statementAtPosition(model.statements, at('OP 1', 2)), find('OP 1'));
        assert.equal(statementAtPosition(model.statements, 0), null, 'BEGIN');
    });

    test('the LOOP and END paired are the loop\'s own at a loop, else the innermost one\'s around', () => {
        assert.equal(pairedLoop(model.statements, find('LOOP n\n      OP 1'.slice(0, 6)) ?? null), find('LOOP n'));
        const inner = model.statements.find((s) => s.kind === 'loop' && s.from === NESTED.indexOf('LOOP n', NESTED.indexOf('LOOP n') + 1));
        assert.equal(pairedLoop(model.statements, inner), inner);
        assert.equal(pairedLoop(model.statements, find('OP 1')), inner);
        assert.equal(pairedLoop(model.statements, find('OP 4')), find('LOOP n'));
        assert.equal(pairedLoop(model.statements, find('OP 2')), find('LOOP 3'));
    });

    test('the mouse over a view comes before a player\'s step, which comes before the cursor, until the cursor moves; none while linking is off', () => {
        const { store, model: shownModel } = shown(NESTED);
        store.dispatch('cursorAt', { id: '2' });
        assert.deepEqual(linkedOf(store.state), { model: shownModel, id: '2', byCursor: true });
        store.dispatch('walkStep', { k: 1 });
        assert.equal(linkedOf(store.state).byCursor, false);
        store.dispatch('pointedAt', { model: shownModel, id: '7' });
        assert.equal(linkedOf(store.state).id, '7');
        // the cursor moved after the mouse: the cursor's statement
        store.dispatch('cursorAt', { id: '5' });
        assert.deepEqual(linkedOf(store.state), { model: shownModel, id: '5', byCursor: true });
        store.dispatch('linkingSet', { on: false });
        assert.equal(linkedOf(store.state), null);
    });
});

describe('the walk', () => {
    test('the score is a listing\'s own: another listing starts it again', () => {
        const { store, model } = shown(NESTED);
        store.dispatch('predictSet', { on: true });
        const postorder = model.tree.postorder;
        for (const node of postorder)
            store.dispatch('guessed', { id: String(node.id) });
        assert.deepEqual([store.state.walk.right, store.state.walk.asked, store.state.walk.k], [postorder.length, postorder.length, postorder.length]);
        store.dispatch('walkListing', { listing: 'inorder' });
        assert.deepEqual([store.state.walk.right, store.state.walk.asked, store.state.walk.k], [0, 0, 0]);
        assert.equal(store.state.walk.predict, true);
    });

    test('a wrong guess is marked until the next, and counts once for its step', () => {
        const { store, model } = shown(NESTED);
        store.dispatch('predictSet', { on: true });
        const [first, second] = model.tree.postorder;
        store.dispatch('guessed', { id: String(second.id) });
        assert.equal(store.state.walk.wrong, String(second.id));
        store.dispatch('guessed', { id: String(second.id) });
        store.dispatch('guessed', { id: String(first.id) });
        assert.deepEqual([store.state.walk.right, store.state.walk.asked, store.state.walk.wrong, store.state.walk.k], [0, 1, null, 1]);
    });
});

describe('the exercises', () => {
    const exercise = (id) => EXERCISES.find((e) => e.id === id);
    // a store with the exercise open and its program (or `text`) run
    function opened(id, text = null) {
        const store = createStore(initialState, actions);
        store.dispatch('exerciseOpened', { def: exercise(id) });
        store.dispatch('edited');
        const program = text ?? store.state.load.text;
        store.dispatch('runShown', { model: modelOf(program, store.state.version).model });
        return store;
    }

    test('an answer is judged against the program asked about, not another in the editor', () => {
        const store = opened('one-op', 'BEGIN\n  OP 5\nEND\n');
        store.dispatch('answerChecked', { text: '5' });
        assert.equal(store.state.exercise.check.verdict, 'changed');
        assert.equal(store.state.progress['one-op'], undefined);
        const spaced = opened('one-op', 'BEGIN   OP 3 END');
        spaced.dispatch('answerChecked', { text: '3' });
        assert.equal(spaced.state.exercise.check.verdict, 'right', 'white space changes no program');
    });

    test('right, wrong and unread answers, and the tries', () => {
        const store = opened('the-example');
        store.dispatch('answerChecked', { text: 'n^2 + 4n' });
        assert.equal(store.state.exercise.check.verdict, 'wrong');
        store.dispatch('hintAsked');
        assert.equal(store.state.exercise.hint, 1);
        store.dispatch('answerChecked', { text: 'n^^2' });
        assert.equal(store.state.exercise.check.verdict, 'unread');
        store.dispatch('answerChecked', { text: 'n*n + 4*n + 6' });
        assert.equal(store.state.exercise.check.verdict, 'right');
        assert.equal(store.state.exercise.hidden, false);
        assert.deepEqual(store.state.progress['the-example'], { solved: true, seen: false, tries: 1 });
    });

    test('an overflowed line is said, not thrown', () => {
        const store = createStore(initialState, actions);
        store.dispatch('exerciseOpened', { def: { id: null, kind: 'cost', title: 'asked', program: 'BEGIN LOOP 10 OP 1e38 END END', answer: null } });
        store.dispatch('edited');
        store.dispatch('runShown', { model: modelOf(store.state.load.text, store.state.version).model });
        store.dispatch('answerChecked', { text: '5' });
        assert.equal(store.state.exercise.check.verdict, 'overflowed');
    });

    test('a program exercise is solved by a run whose line is its target, without the word it rules out', () => {
        const store = opened('write-half', 'BEGIN LOOP n OP 1.5 END END');
        assert.notEqual(store.state.progress['write-half']?.solved, true, 'OP 1.5 is ruled out');
        store.dispatch('edited');
        store.dispatch('runShown', { model: modelOf(exercise('write-half').solution, store.state.version).model });
        assert.equal(store.state.progress['write-half'].solved, true);
    });

    test('showing the answer marks it seen, not solved', () => {
        const store = opened('nested');
        store.dispatch('answerShown');
        assert.deepEqual(store.state.progress.nested, { solved: false, seen: true, tries: 0 });
        assert.equal(store.state.exercise.hidden, false);
    });
});

describe('the status line', () => {
    test('what stays said goes once the text changes', () => {
        const store = createStore(initialState, actions);
        store.dispatch('saidStanding', { text: 'The link is too large.' });
        store.dispatch('said', { text: 'analysed in 3 ms' });
        assert.equal(statusText(store.state), 'The link is too large. analysed in 3 ms');
        store.dispatch('edited');
        assert.equal(statusText(store.state), 'analysed in 3 ms');
    });
});
