// The page's modules that need no DOM, each test on its own under plain
// `node --test`: the model of a run, the report's grammar, the messages'
// explanations, the warnings, the costs' sub-programs, the walk and the
// growth line. The oracle is the native command and what the tests read
// off a program's words themselves (programs.mjs), never the page's code.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import {
    diagnosticWord, example, examples, generated, isTypable, listingEntries, native, nativeCost, nativeOffset, programs,
    statementsOf, treeOf, withProcessorMs,
} from './programs.mjs';
import { TERM_COLOURS, runModel, statementAt } from '../run/model.js';
import { complexityTerms, listingPieces, listingText, parseMessage, printedCost, reportSections } from '../run/report.js';
import { explainMessage } from '../run/explain.js';
import { costExplanation, costPrograms } from '../run/costs.js';
import { walkOrder, walkStates, whyNotNext } from '../run/walk.js';
import { growthText } from '../run/growth.js';
import { SAMPLES, plotSeries, readOutAt } from '../run/plotdata.js';
import { groupNote, whyGroups } from '../run/why.js';
import { execEnd, execPlan, execState, execSteps, programAt } from '../run/exec.js';
import { judgeTerms, readAnswer } from '../run/answer.js';
import { EXERCISES } from '../run/exercises.js';
import { readFileSync } from 'node:fs';
import { addsProgram, givenN, runsAt, source } from './programs.mjs';
import { modelOf, nativeRun } from './models.mjs';

const typable = [...examples, ...generated].filter((p) => isTypable(p.bytes));

describe('the report', () => {
    for (const p of [...programs.filter((q) => q.status === 0), ...generated]) {
        test(`${p.name}: its listings' pieces and layout give back its bytes`, () => {
            const report = p.output.toString('utf8');
            const sections = reportSections(report);
            assert.equal(sections.head + sections.postorder + sections.between + sections.inorder, report);
            for (const listing of ['postorder', 'inorder']) {
                const body = sections[listing];
                const pieces = listingPieces(body);
                assert.equal(pieces.map(([text]) => text).join(''), body);
                const entries = pieces.filter(([, isEntry]) => isEntry).map(([text]) => text);
                assert.deepEqual(entries, listingEntries(report, listing));
                assert.equal(listingText(entries), body.replace(/\n+$/, ''));
            }
            const line = report.slice(0, report.indexOf('\n'));
            assert.equal(`Time complexity: ${complexityTerms(line).map((t) => t.text).join(' + ')}`, line);
            assert.equal(printedCost(0, report), nativeCost(p.bytes));
        });
    }

    test('a run without a report has no printed cost', () => {
        assert.equal(printedCost(1, "Syntax error at 'end of input' 16 (2)!\n"), null);
    });
});

describe('the model', () => {
    for (const p of typable) {
        test(`${p.name}: the tree, the statements' words and the report's entries line up`, () => {
            const { model, output } = modelOf(p.text);
            const tree = treeOf(p.text);
            assert.equal(model.status, 0);
            assert.equal(model.tree.complete, true);
            assert.deepEqual(model.tree.nodes.map((node) => node.label), listingEntries(output, 'inorder'));
            assert.deepEqual(model.tree.postorder.map((node) => node.label), listingEntries(output, 'postorder'));
            // the shape: each node's parent is the test's own tree's
            for (const [i, node] of tree.nodes.entries()) {
                const up = tree.parent.get(node);
                assert.equal(model.tree.parents.get(model.tree.nodes[i])?.id, up?.id, `${p.name}: node ${i}'s parent`);
            }
            // each statement's words, and its innermost enclosing loop
            const statements = statementsOf(p.text);
            const spans = [...model.spans].sort((a, b) => a[1][0] - b[1][0]);
            assert.deepEqual(spans.map(([, span]) => span), statements.map((s) => [s.from, s.to]));
            for (const [i, [node]] of spans.entries()) {
                const loop = model.tree.loops.get(node);
                const expected = statements[i].parents.at(-1);
                assert.deepEqual(loop ? model.spans.get(loop) : null, expected ? [expected.from, expected.to] : null);
                assert.equal(statementAt(model.spans, statements[i].from), node);
            }
            // the report's pieces join to the report, each entry its node's
            assert.equal(model.sections.map((piece) => piece.text).join(''), output);
            for (const piece of model.sections.filter((s) => s.listing))
                assert.equal(piece.node.label, piece.text);
            assert.ok(model.cost);
        });
    }

    test('a program larger than the tree drawn keeps its top, and no entry is linked', () => {
        const text = `BEGIN\n${'OP 1\n'.repeat(1500)}END\n`;
        const { model } = modelOf(text);
        assert.equal(model.tree.complete, false);
        assert.equal(model.tree.total, 3000);
        assert.equal(model.tree.nodes.length, 2000);
        assert.equal(model.sections, null);
        assert.deepEqual(model.warnings, []);
        // the statements of the tree drawn have their words
        assert.deepEqual(model.spans.get(model.tree.nodes[0]), [6, 10]);
    });

    // the words after LOOP and OP that are not plain decimal numbers, and
    // words after the final END
    const WARNINGS = [
        ['BEGIN LOOP m OP 1 END END', [[11, 12, /"m" is not a plain decimal number; the count was read as 0 \(LOOP-Stmt2 0\)/]]],
        ['BEGIN OP 1,5 END', [[9, 12, /"1,5" is not a plain decimal number; the cost was read as 1.00 \(OP-Stmt 1.00\)/]]],
        ['BEGIN OP 1 END\nOP 2', [[15, 19, /^Line 2: the words after the program's final END are not read/]]],
        // the line of the first word after it, not of where reading stopped
        ['BEGIN OP 1 END\n\n\n  more words', [[19, 29, /^Line 4: the words after the program's final END are not read/]]],
        ['BEGIN OP 1e3 OP -2.5 END', [[16, 20, /^Line 1: the cost -2.5 is below zero: an operation that costs less than nothing takes time off the total \(OP-Stmt -2.50\)/]]],
        ['BEGIN LOOP -2 OP 1 END END', [[11, 13, /^Line 1: the count -2 is below zero: a loop cannot run fewer than no times.* \(LOOP-Stmt2 -2\)/]]],
        ['BEGIN OP -0 OP 0 END', []],
    ];
    for (const [text, expected] of WARNINGS) {
        test(`warnings of ${JSON.stringify(text)}`, () => {
            const { model } = modelOf(text);
            assert.equal(model.warnings.length, expected.length);
            model.warnings.forEach((w, i) => {
                assert.deepEqual([w.from, w.to], expected[i].slice(0, 2));
                assert.match(w.text, expected[i][2]);
            });
        });
    }

    for (const p of programs.filter((q) => q.status !== 0 && isTypable(q.bytes))) {
        test(`${p.name}: the message, its word in the text, and no tree`, () => {
            const { model, output } = modelOf(p.text);
            assert.equal(model.message.text, output.trim());
            assert.ok(model.message.meaning, 'every message is explained');
            assert.equal(model.tree, null);
            const word = diagnosticWord(output);
            if (word === null || word === 'end of input')
                return;
            // the word as shown: a word that is not printable on a
            // terminal is shown as it is here (the output is a pipe)
            assert.equal(p.text.slice(model.message.from, model.message.to), word);
            assert.equal(model.message.line, p.text.slice(0, model.message.from).split('\n').length);
        });
    }

    test('a file has no words in the editor: no spans, no costs, no warnings', () => {
        const text = 'BEGIN OP m END';
        const { input, result } = nativeRun(text);
        const model = runModel(result, { kind: 'file', name: 'f.loop' }, input);
        assert.equal(model.spans, null);
        assert.equal(model.cost, null);
        assert.deepEqual(model.warnings, []);
        assert.ok(model.tree.complete);
    });
});

describe('the messages', () => {
    // a program, then what its explanation must say
    const EXPLAINED = [
        ['begin OP 1 END', /^\(1\): a program starts with BEGIN; it starts with "begin", a number \(kind 14.*keywords are case-sensitive: "begin" is not BEGIN/],
        ['BEGIN OP 1', /^\(2\): the program ended without the END that closes it/],
        ['BEGIN LOOP n OP 1', /^\(4\): the program ended inside a loop/],
        ['BEGIN OP 1 7 END', /^\(2\): the program's statements end with END; after them came "7", a number .*so it was read as a number and ends nothing/],
        ['BEGIN LOOP 2 OP 1 BEGIN END END', /^\(4\): a loop's body ends with END; after it came BEGIN \(kind 10\)\./],
        ['BEGIN n END', /^\(5\): a statement starts with LOOP or OP; this one starts with n \(kind 15\) \(num=0: the word's value, read as a number\)\.$/],
        ['BEGIN 7 END', /^\(5\): .* "7", a number \(kind 14.* \(num=7: the word's value, read as a number\)/],
        // the real cause, where the words show it
        ['BEGIN LOOP n END END', /^\(5\): a loop's body holds at least one statement; "LOOP n" has none/],
        ['BEGIN OP 1 LOOP 3 END END', /^\(5\): a loop's body holds at least one statement; "LOOP 3" has none/],
        ['BEGIN END', /^\(5\): a program holds at least one statement between BEGIN and END; this one has none/],
        ['BEGIN LOOP END END', /The word after LOOP is always its count: "END" was taken as one/],
        ['BEGIN OP LOOP n END END', /The word after OP is always its cost: "LOOP" was taken as one/],
    ];
    for (const [text, expected] of EXPLAINED) {
        test(`${JSON.stringify(text)} is explained`, () => {
            const { model } = modelOf(text);
            assert.match(model.message.meaning, expected);
        });
    }

    test('the nesting limit and memory are explained, and a report is not', () => {
        assert.match(explainMessage(parseMessage('Too many nested loops over n\n')), /at most 19 loops over n can nest/);
        assert.match(explainMessage(parseMessage('Out of memory!\n')), /does not fit in the memory/);
        assert.equal(explainMessage(parseMessage('Time complexity: 1.00\n')), null);
    });
});

describe('the costs', () => {
    test('nested.loop: each statement\'s sub-programs are its own words, inside its loops\' headers', () => {
        const { text } = example('nested.loop');
        const { model } = modelOf(text);
        const items = costPrograms(text, model.spans, model.tree.loops);
        const statements = statementsOf(text);
        assert.equal(items.length, statements.length);
        for (const s of statements) {
            const item = items.find((i) => i.from === s.from);
            const words = text.slice(s.from, s.to);
            assert.equal(item.cost, `BEGIN ${words} END`);
            assert.equal(item.adds, `BEGIN ${s.parents.map((l) => `${l.header} `).join('')}${words}${' END'.repeat(s.parents.length)} END`);
            assert.deepEqual(item.around, s.parents.map((l) => l.count));
            assert.equal(item.count, s.kind === 'loop' ? s.count : null);
            // every sub-program parses, and a loop's body is its body
            for (const program of [item.cost, item.adds, ...(item.body ? [item.body] : [])])
                assert.equal(native(program).status, 0, program);
        }
    });

    test('the explanation says the printed costs, for a loop and an operation', () => {
        const text = 'BEGIN\nLOOP n\n  LOOP 3\n    OP 2\n  END\nEND\nEND\n';
        const { model } = modelOf(text);
        const items = costPrograms(text, model.spans, model.tree.loops);
        const printed = new Map(items.flatMap((i) => [i.cost, i.adds, i.body].filter(Boolean)).map((p) => [p, nativeCost(p)]));
        const [outer, inner, op] = items.sort((a, b) => a.from - b.from);
        assert.deepEqual(costExplanation(outer, printed), [
            'Its body costs 6.00.',
            'Times n: the loop costs 6.00 * n^1 (LOOP-Stmt1).',
            "Adds 6.00 * n^1 to the program's total: it is inside no loop.",
        ]);
        assert.deepEqual(costExplanation(inner, printed), [
            'Its body costs 2.00.',
            'Times 3, the count as written: the loop costs 6.00 (LOOP-Stmt2 3).',
            "Adds 6.00 * n^1 to the program's total: its cost times n (the loop around it).",
        ]);
        assert.deepEqual(costExplanation(op, printed), [
            'The operation costs 2.00 (OP-Stmt 2.00).',
            "Adds 6.00 * n^1 to the program's total: its cost times n times 3 (the loops around it).",
        ]);
    });
});

const addsOf = (text, s) => nativeCost(addsProgram(text, s));
const powerOf = (s) => s.parents.filter((l) => l.count === 'n').length;

describe('the sum by operation', () => {
    for (const p of typable) {
        test(`${p.name}: one row an operation, under its power of n, with its loops' counts`, () => {
            const { model } = modelOf(p.text);
            const groups = whyGroups(model);
            const ops = statementsOf(p.text).filter((s) => s.kind === 'op');
            const rows = groups.flatMap((g) => g.rows.map((row) => ({ ...row, group: g })));
            assert.equal(rows.length, ops.length);
            assert.deepEqual(groups.map((g) => g.power), [...new Set(ops.map(powerOf))].sort((a, b) => b - a));
            const line = nativeCost(p.bytes);
            for (const s of ops) {
                const row = rows.find((r) => r.from === s.from);
                assert.equal(row.group.power, powerOf(s));
                assert.deepEqual(row.loops.map((l) => l.count), s.parents.map((l) => l.count));
                // the group's term is the printed one of its power
                const term = line.split(' + ').find((t) => (powerOf(s) === 0 ? !t.includes('n^') : t.endsWith(`n^${powerOf(s)}`)));
                assert.equal(row.group.term, term === undefined || term === '0.00' ? null : term);
            }
        });
    }

    test('a term whose figures add up has no note; ones that cancel, overflow or do not add up as printed say so', () => {
        const cases = [
            ['BEGIN LOOP n LOOP n OP 1 END OP 4 END LOOP 3 OP 2 END END', [null, null, null]],
            ['BEGIN LOOP n OP 1 END LOOP n OP -1 END END', ['cancel']],
            ['BEGIN LOOP n OP 2 END OP 1 LOOP n OP -2 END END', ['cancel', null]],
            ['BEGIN OP 0.004 OP 0.004 OP 0.004 END', ['rounding']],
            ['BEGIN LOOP 10 OP 1e38 END OP 1 END', ['overflow']],
            ['BEGIN OP 0 LOOP n OP 0 END END', [null, null]],
        ];
        for (const [text, kinds] of cases) {
            const { model } = modelOf(text);
            const statements = statementsOf(text);
            const notes = whyGroups(model).map((g) => groupNote(g, g.rows.map((row) => addsOf(text, statements.find((s) => s.from === row.from)))));
            assert.deepEqual(notes.map((note) => note?.kind ?? null), kinds, text);
        }
        const { model } = modelOf('BEGIN OP 0.004 OP 0.004 OP 0.004 END');
        const [group] = whyGroups(model);
        assert.match(groupNote(group, ['0.00', '0.00', '0.00']).text, /add up to 0\.00, and the total has 0\.01/);
    });

    test('every term colour has its rule in the page\'s style', () => {
        const style = readFileSync(join(source, 'web/page/style.css'), 'utf8');
        const rules = [...style.matchAll(/\[data-term="(\d+)"\] \{ --term: var\(--series-(\d+)\); \}/g)].map((m) => [Number(m[1]), Number(m[2])]);
        assert.deepEqual(rules, Array.from({ length: TERM_COLOURS }, (_, k) => [k, k]));
    });
});

describe('the run at a small n', () => {
    const whole = typable.filter((p) => statementsOf(p.text).every((s) => s.kind !== 'loop' || s.count === 'n' || /^\d+$/.test(s.count)));
    for (const p of whole) {
        test(`${p.name}: at n = 0 to 3 each operation runs the product of its loops' counts, and the program at n is the one given that count`, () => {
            const { model } = modelOf(p.text);
            const statements = statementsOf(p.text);
            for (let n = 0; n <= 3; n++) {
                const plan = execPlan(model, n);
                assert.deepEqual(plan.problems, []);
                const expected = new Map(statements.filter((s) => s.kind === 'op').map((s) => [s.from, runsAt(s, n)]));
                const fromOf = (node) => model.spans.get(node)[0];
                const runsOf = (state) => new Map([...state.runs].map(([op, runs]) => [fromOf(op), runs]));
                const end = execEnd(plan, model.tree.loops);
                assert.deepEqual(runsOf(end), expected, `n = ${n}, the end`);
                if (plan.steps <= 20000n) {
                    const steps = [...execSteps(model.tree.root, plan.counts)];
                    assert.equal(BigInt(steps.length), plan.steps);
                    const stepped = execState(plan, model.tree.root, steps.length);
                    const ran = runsOf(stepped);
                    for (const [from, runs] of expected)
                        assert.equal(ran.get(from) ?? 0n, runs, `n = ${n}, the operation at ${from}, stepped`);
                }
                assert.equal(nativeCost(programAt(model, n)), nativeCost(givenN(p.text, n)));
            }
        });
    }

    test('a count that is not whole, or is below zero, cannot be run, and says why', () => {
        const cases = [
            ['BEGIN LOOP 2.5 OP 1 END END', /Line 1: LOOP 2\.5 cannot be run: a loop cannot run 2\.5 times; its body's cost is multiplied by 2\.5 \(listed as 3\)/],
            ['BEGIN\nLOOP n\nLOOP -2 OP 1 END END END', /Line 3: LOOP -2 cannot be run: a loop cannot run -2 times/],
            ['BEGIN LOOP m OP 1 END END', /LOOP m cannot be run: "m" is not a plain number \(the analyser reads it as 0\)/],
        ];
        for (const [text, said] of cases) {
            const { problems } = execPlan(modelOf(text).model, 2);
            assert.equal(problems.length, 1, text);
            assert.match(problems[0], said);
        }
    });

    test('a loop of no iteration is one step, and what it holds never runs', () => {
        const { model } = modelOf('BEGIN LOOP n OP 1 END OP 2 END');
        const plan = execPlan(model, 0);
        assert.equal(plan.steps, 2n);
        const steps = [...execSteps(model.tree.root, plan.counts)];
        assert.deepEqual(steps.map((st) => [st.node.label, st.iteration ?? null, st.of ?? null]), [['LOOP-Stmt1', 0n, 0n], ['OP-Stmt 2.00', null, null]]);
        assert.deepEqual([...execEnd(plan, model.tree.loops).iterations.keys()].map((l) => l.label), ['LOOP-Stmt1']);
    });
});

describe('the exercises', () => {
    test('each one\'s stored answer is the command\'s line for its program, or its solution\'s line its target', () => {
        assert.ok(EXERCISES.length >= 12);
        assert.equal(new Set(EXERCISES.map((e) => e.id)).size, EXERCISES.length, 'ids of their own');
        for (const e of EXERCISES) {
            if (e.kind === 'cost')
                assert.equal(nativeCost(e.program), e.answer, e.id);
            else
                assert.equal(nativeCost(e.solution), e.target, e.id);
        }
    });

    // what a person might write, judged against a printed line: the powers
    // whose terms are right and wrong, or null for no polynomial at all
    const ANSWERS = [
        ['n^2 + 4.00 * n^1 + 6.00', 'n^2 + 4n + 6', { right: [2, 1, 0], wrong: [] }],
        ['n^2 + 4.00 * n^1 + 6.00', '4*n + n^2 + 6', { right: [2, 1, 0], wrong: [] }],
        ['n^2 + 4.00 * n^1 + 6.00', 'n² + 4·n + 6', { right: [2, 1, 0], wrong: [] }],
        ['n^2 + 4.00 * n^1 + 6.00', 'Time complexity: n^2 + 4.00 * n^1 + 6.00', { right: [2, 1, 0], wrong: [] }],
        ['n^2 + 4.00 * n^1 + 6.00', '6 + n^2 + 4 n', { right: [2, 1, 0], wrong: [] }],
        ['n^2 + 4.00 * n^1 + 6.00', 'n^2 + 3n + 6', { right: [2, 0], wrong: [1] }],
        ['n^2 + 4.00 * n^1 + 6.00', 'n^2 + 4n', { right: [2, 1], wrong: [0] }],
        ['n^2 + 4.00 * n^1 + 6.00', 'n^3 + n^2 + 4n + 6', { right: [2, 1, 0], wrong: [3] }],
        ['n^2 + 4.00 * n^1 + 6.00', '2n + 2n + n*n + 6', { right: [2, 1, 0], wrong: [] }],
        ['1.50 * n^1', '1.5n', { right: [1], wrong: [] }],
        ['1.50 * n^1', '3/2 n', { right: [1], wrong: [] }],
        ['1.50 * n^1', '1.5n + 0', { right: [1], wrong: [] }],
        ['5.63', '5.625', { right: [0], wrong: [] }],
        ['5.63', '5.62', { right: [], wrong: [0] }],
        ['-2.00', '−2', { right: [0], wrong: [] }],
        ['-2.00 * n^2 + 1.00', '1 - 2n^2', { right: [2, 0], wrong: [] }],
        ['3.00', 'n', { right: [], wrong: [1, 0] }],
        ['n^3', 'n**3', { right: [3], wrong: [] }],
        ['n^1', '', null],
        ['n^1', 'm', null],
    ];
    for (const [line, written, expected] of ANSWERS) {
        test(`"${written}" against ${line}`, () => {
            const given = readAnswer(written);
            if (expected === null) {
                assert.ok(given.error, 'not read');
                return;
            }
            const { terms } = judgeTerms(given.terms, line);
            const right = (t) => t.kind === 'right';
            assert.deepEqual({ right: terms.filter(right).map((t) => t.power), wrong: terms.filter((t) => !right(t)).map((t) => t.power) }, expected);
        });
    }
});

describe('the walk', () => {
    test('a guess that is not the next entry is told why, by the listing\'s rule', () => {
        const { model } = modelOf('BEGIN LOOP n OP 1 END OP 2 END');
        // inorder: LOOP-Stmt1, OP-Stmt 1.00, Stmtlist, Stmtlist, OP-Stmt 2.00, Stmtlist
        const [loop, op1, inner, outer, op2, last] = model.tree.nodes;
        const post = walkOrder(model.tree.root, model.tree.nodes, 'postorder');
        const cases = [
            [post, 0, outer, 'postorder', "Not yet: postorder lists a node after everything below it, and this Stmtlist's statement is not listed yet."],
            [post, 2, outer, 'postorder', "Not yet: postorder lists a node after everything below it, and this Stmtlist's statement is not listed yet."],
            [post, 3, outer, 'postorder', "Not yet: postorder lists a node after everything below it, and the rest of this Stmtlist's list is not listed yet."],
            [post, 0, op2, 'postorder', 'Not yet: everything below this OP-Stmt 2.00 is listed, but postorder lists what lies to its left first.'],
            [post, 1, op1, 'postorder', 'Not that one: this OP-Stmt 1.00 is listed already.'],
            [post, 1, loop, 'postorder', "Not yet: postorder lists a node after everything below it, and this LOOP-Stmt1's body is not listed yet."],
            [model.tree.nodes, 0, inner, 'inorder', "Not yet: inorder lists a node after its left subtree, and this Stmtlist's statement is not listed yet."],
            [model.tree.nodes, 0, last, 'inorder', "Not yet: inorder lists a node after its left subtree, and this Stmtlist's statement is not listed yet."],
            [model.tree.nodes, 0, op1, 'inorder', 'Not that one: inorder lists a node before its right subtree, and the left of the tree first; a node to the left of this OP-Stmt 1.00 comes next.'],
        ];
        for (const [order, k, clicked, listing, said] of cases)
            assert.equal(whyNotNext(order, k, clicked, listing), said, `${listing} at ${k}, ${clicked.label}`);
    });

    for (const p of typable.slice(0, 8)) {
        test(`${p.name}: at each step the entries listed, the current one and its path`, () => {
            const { model, output } = modelOf(p.text);
            const tree = treeOf(p.text);
            for (const listing of ['postorder', 'inorder']) {
                const order = walkOrder(model.tree.root, model.tree.nodes, listing);
                assert.deepEqual(order.map((node) => node.label), listingEntries(output, listing));
                const theirs = listing === 'postorder' ? tree.postorder : tree.nodes;
                for (let k = 0; k <= order.length; k++) {
                    const states = walkStates(order, model.tree.parents, k);
                    const expected = new Map();
                    theirs.slice(0, Math.max(0, k - 1)).forEach((node) => expected.set(node.id, 'listed'));
                    if (k > 0) {
                        expected.set(theirs[k - 1].id, 'current');
                        for (let up = tree.parent.get(theirs[k - 1]); up; up = tree.parent.get(up)) {
                            if (!expected.has(up.id))
                                expected.set(up.id, 'path');
                        }
                    }
                    assert.deepEqual(new Map([...states].map(([node, state]) => [node.id, state])), expected, `${listing}, step ${k}`);
                }
            }
        });
    }
});

describe('the growth line', () => {
    const GROWTH = [
        ['Time complexity: 5.00', /^Does not grow with n/],
        // at 4, n^2 only ties 4.00 * n^1
        ['Time complexity: n^2 + 4.00 * n^1 + 6.00', /^Grows like n\^2: n\^2 is the largest term from n = 5 on/],
        ['Time complexity: 3.00 * n^2 + -3.00 * n^1 + 5.00', /from n = 2 on/],
        ['Time complexity: 0.01 * n^3 + 99999999.00', /from n = 2,155 on/],
        ['Time complexity: inf', /^The cost overflowed single precision \(inf\)/],
        ['Time complexity: -99999996802856925000000000000000000000.00 * n^2 + 99999996802856925000000000000000000000.00 * n^1 + inf', /^The cost overflowed single precision \(inf\): how it grows/],
        ['Time complexity: nan * n^1 + 2.00', /^The cost overflowed single precision \(nan \* n\^1\)/],
        ['Time complexity: 3.00 * n^1', /^Grows like n\^1: it is one term, 3.00 \* n\^1\./],
        ['Time complexity: -2.00 * n^2 + 1.00', /^Grows like n\^2, below zero: its leading term -2.00 \* n\^2 is negative\./],
        ['Time complexity: 0.50 * n^1 + 8.00', /from n = 17 on/],
        // ties past 2^53, where a float's n + 1 is n
        ['Time complexity: n^1 + 10000000272564224.00', /from n = 10,000,000,272,564,225 on/],
        ['Time complexity: n^2 + 10000000272564224.00', /from n = 100,000,002 on/],
        ['Time complexity: 0.01 * n^19 + 340282346638528860000000000000000000000.00 * n^18', /from n = 34,028,234,663,852,886,000,000,000,000,000,000,000,001 on/],
        ['Time complexity: 0.01 * n^19 + 340282346638528860000000000000000000000.00', /from n = 136 on/],
        ['Time complexity: 340282346638528860000000000000000000000.00 * n^2 + 340282346638528860000000000000000000000.00 * n^1', /from n = 2 on/],
        ['Time complexity: 0.01 * n^1 + 0.01', /from n = 2 on/],
    ];
    for (const [line, expected] of GROWTH) {
        test(line, () => assert.match(growthText(complexityTerms(line)), expected));
    }
});

// Numbers from zero to past the top of single precision, as a learner may
// type them: each module that reads a run's figures must answer each call
// within EXTREME_CPU_MS of processor time, whatever the figures are.
describe('figures across single precision', () => {
    const EXTREME_CPU_MS = 50;
    const NUMBERS = ['0', '1e-45', '1.4e-40', '0.005', '16777216', '16777217', '9007199254740993', '10000000000000000',
        '1e21', '340282346638528860000000000000000000000', '3.4e38', '1e39', '-3.4e38', '-1e-45'];
    // programs of one or two statements around such numbers, nested up to
    // three deep, with the loops over n around them
    const programs = [];
    for (const a of NUMBERS) {
        programs.push(`BEGIN LOOP n OP 1 END OP ${a} END`);
        programs.push(`BEGIN LOOP n LOOP n OP ${a} END END LOOP n OP ${a} END OP 1 END`);
        programs.push(`BEGIN LOOP ${a} LOOP n OP ${a} END END OP ${a} END`);
        programs.push(`BEGIN LOOP n LOOP n LOOP n OP 0.01 END END END LOOP ${a} OP 1 END END`);
    }
    const within = (what, call) => {
        const [value, ms] = withProcessorMs(call);
        assert.ok(ms < EXTREME_CPU_MS, `${what}: ${ms.toFixed(1)} ms of processor time`);
        return value;
    };
    for (const text of programs) {
        test(text, { timeout: 20000 }, () => {
            const { model, output } = modelOf(text);
            if (model.status !== 0)
                return;
            const line = output.split('\n')[0];
            within('the growth line', () => growthText(model.terms));
            const statements = statementsOf(text);
            for (const group of model.why) {
                const figures = group.rows.map((row) => addsOf(text, statements.find((s) => s.from === row.from)));
                within('a group note', () => groupNote(group, figures));
            }
            within('the plot', () => plotSeries(model.terms));
            for (let sample = 0; sample < SAMPLES; sample += 10)
                within('the read-out', () => readOutAt(model.terms, sample));
            for (const n of [0, 2, 1000000, Number.MAX_SAFE_INTEGER]) {
                const plan = within(`the run's plan at n = ${n}`, () => execPlan(model, n));
                if (plan.problems.length === 0)
                    within(`the run's end at n = ${n}`, () => execEnd(plan, model.tree.loops));
            }
            const answer = line.replace('Time complexity: ', '');
            within('an answer read', () => readAnswer(answer));
        });
    }
});
