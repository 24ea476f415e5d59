// A learner's answers read and judged, the hints that follow a wrong one,
// a program exercise's rule, and stored progress read back. Every verdict
// is held to the native command's line for the program asked about
// (programs.mjs), never to the page's own reading of it.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { addsProgram, examples, generated, native, nativeCost, nativeOffset, statementsOf, withProcessorMs } from './programs.mjs';
import { judgeTerms, printedTerms, readAnswer } from '../run/answer.js';
import { hintSteps, rowArithmetic } from '../run/hints.js';
import { EXERCISES, forbiddenUse, progressFrom } from '../run/exercises.js';
import { describeRun } from '../run/outcome.js';
import { runModel } from '../run/model.js';

const exercise = (id) => EXERCISES.find((e) => e.id === id);
const nested = (depth, body) => `BEGIN ${'LOOP n '.repeat(depth)}${body}${' END'.repeat(depth)} END`;
// an OP 3.4e38 at every depth from 0 to 19: a term of every power the
// analyser prints, each near the top of single precision
const NINETEEN = `BEGIN ${Array.from({ length: 20 }, (_, k) => `OP 3.4e38${k < 19 ? ' LOOP n' : ''}`).join(' ')}${' END'.repeat(19)} END`;

// The programs that the answers are about.
const PROGRAMS = {
    one: exercise('one-op').program,
    loop: exercise('one-loop').program,
    listAdds: exercise('list-adds').program,
    two: exercise('two-loops').program,
    nested: exercise('nested').program,
    counted: exercise('counted').program,
    countedN: exercise('counted-around-n').program,
    example: exercise('the-example').program,
    fractional: exercise('fractional').program,
    negative: exercise('negative').program,
    threeDeep: exercise('three-deep').program,
    justN: 'BEGIN LOOP n OP 1 END END',
    twoN2: 'BEGIN LOOP n LOOP n OP 2 END END END',
    half: 'BEGIN LOOP n OP 0.5 END END',
    threeHalves: 'BEGIN LOOP n OP 1.5 END END',
    cube: nested(3, 'OP 1'),
    eighth: 'BEGIN LOOP n OP 0.125 END END',
    fiveSix: 'BEGIN LOOP 2.25 OP 2.5 END END',
    minusEighth: 'BEGIN OP -0.125 END',
    minusSquare: 'BEGIN LOOP n LOOP n OP -2 END END OP 1 END',
    zero: 'BEGIN OP 0 END',
    cancel: 'BEGIN LOOP n OP 1 END LOOP n OP -1 END END',
    big: 'BEGIN LOOP n OP 3.4e38 END END',
    tiny: 'BEGIN LOOP n LOOP n OP 0.001 END END OP 1 END',
    square: 'BEGIN LOOP n LOOP n OP 1 END OP 2 END OP 1.0 END',
    fortyTwo: 'BEGIN OP 42.5 END',
    notQuite: 'BEGIN OP 2.675 END',
    nineteen: NINETEEN,
};
const lines = new Map(Object.entries(PROGRAMS).map(([name, text]) => [name, nativeCost(text)]));

// The native line's terms other than "0.00", as printed.
const nativeTerms = (line) => line.split(' + ').filter((term) => !/^-?0\.00(?: |$)/.test(term));

// Answers that are right, in every way of writing them, for each program.
const RIGHT = [
    ['counted', '4*2.5'], ['countedN', '3*2n'], ['countedN', '3 * 2 * n'], ['fractional', '2.5*2'],
    ['twoN2', 'n^2*2'], ['nested', 'n*n'], ['example', 'n*n + 4n + 6'], ['example', 'n·n + 4n + 6'],
    ['example', 'n(n+4)+6'], ['twoN2', '2*n*n'], ['twoN2', '2(n^2)'], ['half', 'n/2'], ['half', '1/2 n'],
    ['example', 'n² + 4×n + 6'], ['cube', 'n**3'], ['threeHalves', '1.5n'],
    ['example', 'Time complexity: n^2 + 4.00 * n^1 + 6.00'], ['negative', '-2*1+5'], ['justN', '−n + 2n'],
    ['example', 'n^2 + 4n + 6'], ['example', '4*n + n^2 + 6'], ['example', '6 + n^2 + 4 n'], ['example', 'n⋅n+4n+6'],
    ['example', '  n ^ 2  +  4 n  +  6  '], ['example', '\tn^2\n+ 4n + 6'], ['example', 'time complexity:n^2+4n+6'],
    ['example', 'TIME COMPLEXITY: n^2 + 4n + 6'], ['example', ' Time  complexity : n^2 + 4n + 6'], ['example', '(n + 2)^2 + 2'], ['example', 'n(n + 4) + 2*3'],
    ['example', '(n+1)(n+3)+3'], ['example', 'n^2 + 4.00 * n^1 + 6.00'], ['example', 'n^2 + 4n^1 + 6n^0'],
    ['example', '2n + 2n + n*n + 6'], ['example', 'n ** 2 + 4 ** 1 * n + 6'],
    ['threeHalves', '3/2 n'], ['threeHalves', '3n/2'], ['threeHalves', '1.50 * n^1'], ['threeHalves', '.5n + n'],
    ['threeHalves', '1.5 n + 0'], ['threeHalves', 'n + n/2'], ['threeHalves', '3 ÷ 2 n'],
    ['half', '1/2n'], ['half', '0.5n'], ['half', 'n/4 + n/4'],
    ['eighth', '0.125n'], ['eighth', 'n/8'], ['eighth', '0.13n'], ['eighth', '0.1251n'],
    ['fiveSix', '5.625'], ['fiveSix', '45/8'], ['fiveSix', '5.6250'], ['fiveSix', '5.63'],
    ['fiveSix', `5.625${'0'.repeat(50)}1`],
    ['minusEighth', '-0.125'], ['minusEighth', '−1/8'], ['minusEighth', '-.13'],
    ['minusSquare', '1 - 2n^2'], ['minusSquare', '-2n² + 1'], ['minusSquare', '−2·n·n + 1'],
    ['minusSquare', '1 + -2 * n^2'], ['minusSquare', '-(2n^2 - 1)'], ['minusSquare', '(-n)^2 * -2 + 1'],
    ['minusSquare', '-2.00 * n^2 + 1.00'],
    ['cube', '(n)(n)(n)'], ['cube', 'n³'], ['cube', 'n^(3)'], ['cube', 'n^( 3 )'], ['cube', 'n^03'], ['cube', 'n*n^2'], ['cube', '(n^3)^1'], ['cube', 'n ** 3'],
    ['cube', 'n^3 + 0n^2'], ['cube', 'n³ + n^2 - n*n'],
    ['zero', '0'], ['zero', 'n - n'], ['zero', '0.001'], ['cancel', '0n'], ['cancel', '0'],
    ['tiny', 'n^2/1000 + 1'], ['tiny', '1'],
    ['big', '339999995214436420000000000000000000000n'],
    ['big', 'Time complexity: 339999995214436420000000000000000000000.00 * n^1'],
    ['one', '3'], ['one', '3.00'], ['one', '6/2'], ['one', '1+1+1'], ['one', '3.'], ['one', '(((3)))'], ['one', '3n^0'],
    ['one', '3 + 0^0 - 1'], ['one', '2^2 - 1'], ['one', '9/3'],
    ['two', '3n'], ['two', 'n + 2n'], ['two', '2(n) + n'],
    ['listAdds', 'n + 3'], ['listAdds', '1 + n + 2'],
    ['negative', '3'], ['negative', '−2 × 1 + 5'],
    ['threeDeep', 'n^3 + 5n'], ['threeDeep', 'n(n^2 + 5)'],
    ['square', '(n+1)^2'], ['square', 'n^2+2n+1'], ['square', '(n + 1)²'],
    ['loop', '2n'], ['loop', '4n/2'], ['loop', '+2n'], ['loop', '2 · n'], ['loop', '1/2 * 4n'], ['loop', '--2n'],
    ['twoN2', '2n²'], ['twoN2', '(2n)^2/2'], ['twoN2', '2 n n'],
    ['fractional', '5'], ['counted', '10'], ['counted', '2.5+2.5+2.5+2.5'], ['nested', '(n)^2'], ['nested', 'n^2 + 0n + 0'],
    ['nineteen', `Time complexity: ${lines.get('nineteen')}`],
];

// Answers that read, each judged wrong: the kind of each power's verdict,
// highest power first.
const WRONG = [
    ['example', 'n^2 + 3n + 6', [[2, 'right'], [1, 'wrong'], [0, 'right']]],
    ['example', 'n^2 + 4n', [[2, 'right'], [1, 'right'], [0, 'missing']]],
    ['example', 'n^3 + n^2 + 4n + 6', [[3, 'extra'], [2, 'right'], [1, 'right'], [0, 'right']]],
    ['example', 'n*n + 4n + 6.01', [[2, 'right'], [1, 'right'], [0, 'wrong']]],
    ['example', '(n+2)^2', [[2, 'right'], [1, 'right'], [0, 'wrong']]],
    ['threeDeep', 'n^3 + 5n^2', [[3, 'right'], [2, 'extra'], [1, 'missing']]],
    ['counted', '4*2.5+1', [[0, 'wrong']]],
    ['fortyTwo', '4*2.5', [[0, 'wrong']]],
    ['nested', 'n^2*2', [[2, 'wrong']]],
    ['negative', '2*1+5', [[0, 'wrong']]],
    ['negative', '5', [[0, 'wrong']]],
    ['eighth', '0.124n', [[1, 'wrong']]],
    ['eighth', '0.12n', [[1, 'wrong']]],
    ['fiveSix', '5.62', [[0, 'wrong']]],
    ['notQuite', '2.675', [[0, 'wrong']]],
    ['minusEighth', '-0.12', [[0, 'wrong']]],
    ['minusEighth', '0.125', [[0, 'wrong']]],
    ['big', '340000000000000000000000000000000000000n', [[1, 'wrong']]],
    ['one', 'n', [[1, 'extra'], [0, 'missing']]],
    ['zero', 'n', [[1, 'extra']]],
    ['cancel', 'n', [[1, 'extra']]],
    ['nested', 'n^2 + n', [[2, 'right'], [1, 'extra']]],
    ['nested', '2n', [[2, 'missing'], [1, 'extra']]],
    ['minusSquare', '2n^2 + 1', [[2, 'wrong'], [0, 'right']]],
    ['minusSquare', '-2n^2 - 1', [[2, 'right'], [0, 'wrong']]],
    ['countedN', '4*2.5', [[1, 'missing'], [0, 'extra']]],
    ['threeHalves', '1/(2) + n', [[1, 'wrong'], [0, 'extra']]],
    ['square', 'n^2 + 1', [[2, 'right'], [1, 'missing'], [0, 'right']]],
    ['tiny', 'n^2 + 1', [[2, 'extra'], [0, 'right']]],
    ['nineteen', 'n^19', [[19, 'wrong'], ...Array.from({ length: 19 }, (_, k) => [18 - k, 'missing'])]],
];

// The answer judged against the native line of a program of PROGRAMS.
function judged(name, written) {
    const read = readAnswer(written);
    assert.ok(read.terms, `read: ${JSON.stringify(read.error)}`);
    return judgeTerms(read.terms, lines.get(name));
}

describe('answers judged against the native line', () => {
    for (const [name, written] of RIGHT) {
        test(`${JSON.stringify(written)} is right for ${name} (${lines.get(name)})`, () => {
            const { terms } = judged(name, written);
            const printed = nativeTerms(lines.get(name));
            assert.deepEqual(terms.map((t) => t.kind), printed.map(() => 'right'));
            assert.deepEqual(terms.map((t) => t.printed), printed);
            assert.ok(terms.every((t) => typeof t.given === 'bigint'));
        });
    }

    for (const [name, written, kinds] of WRONG) {
        test(`${JSON.stringify(written)} is judged ${kinds.map(([p, k]) => `${p}:${k}`).join(' ')} for ${name} (${lines.get(name)})`, () => {
            const { terms } = judged(name, written);
            assert.deepEqual(terms.map((t) => [t.power, t.kind]), kinds);
            const printed = nativeTerms(lines.get(name));
            for (const t of terms) {
                assert.equal(t.printed === null, t.kind === 'extra', `power ${t.power}: printed`);
                assert.equal(t.given === null, t.kind === 'missing', `power ${t.power}: given`);
                if (t.printed !== null)
                    assert.ok(printed.includes(t.printed), t.printed);
            }
        });
    }

    test('a wrong coefficient is given as read, in hundredths, halves away from zero', () => {
        const cases = [
            ['example', 'n^2 + 4.125n + 6', 1, 413n], ['example', 'n^2 - 4.125n + 6', 1, -413n],
            ['example', 'n^2 + 1/3 n + 6', 1, 33n], ['example', 'n^2 + 2/3 n + 6', 1, 67n],
            ['example', 'n^2 + 4n - 5.625', 0, -563n], ['example', 'n^2 + 4n + 0.005', 0, 1n],
            ['example', 'n^2 + 4n + 0.00499', 0, null],
        ];
        for (const [name, written, power, given] of cases) {
            const term = judged(name, written).terms.find((t) => t.power === power);
            assert.equal(term.given, given, written);
        }
    });

    test('every line the analyser printed for an example or a generated program, typed back, is right', () => {
        for (const p of [...examples, ...generated]) {
            const line = nativeCost(p.bytes);
            if (/inf|nan/.test(line))
                continue;
            const read = readAnswer(`Time complexity: ${line}`);
            assert.ok(read.terms, `${p.name}: ${JSON.stringify(read.error)}`);
            assert.ok(judgeTerms(read.terms, line).terms.every((t) => t.kind === 'right'), `${p.name}: ${line}`);
        }
    });
});

describe('lines that overflowed', () => {
    const OVERFLOWED = [
        ['BEGIN LOOP 10 OP 1e38 END END', 'inf'],
        ['BEGIN OP -1e39 END', '-inf'],
        ['BEGIN LOOP 0 OP 1e39 END END', 'nan'],
        ['BEGIN LOOP n LOOP n OP 1e39 END END OP 1 END', 'inf * n^2 + 1.00'],
    ];
    for (const [program, line] of OVERFLOWED) {
        test(`${program} prints ${line}, and any answer is judged {overflowed: true}`, () => {
            const printed = nativeCost(program);
            assert.equal(printed, line);
            assert.equal(printedTerms(printed), null);
            for (const written of ['n', '1', `1${'0'.repeat(39)}`, 'n^2 + 1', '0'])
                assert.deepEqual(judgeTerms(readAnswer(written).terms, printed), { overflowed: true }, written);
            assert.deepEqual(judgeTerms(new Map(), `Time complexity: ${printed}`), { overflowed: true });
            // a program exercise: the learner's program's line against the target
            assert.deepEqual(judgeTerms(printedTerms(printed), exercise('write-half').target), { overflowed: true });
        });
    }
});

// Answers that are not read: where reading stopped, and what is said.
const MB_OF_DIGITS = '9'.repeat(1 << 20);
const UNREAD = [
    ['O(n^2)', 0, /big-O drops the constants; this exercise asks for the exact cost/i],
    ['o(n)', 0, /big-O/i], ['Θ(n^2)', 0, /big-O/i], ['O (n)', 0, /big-O/i], ['O n^2', 0, /big-O/i],
    ['N^2 + 4N + 6', 0, /“N” is not n: n is written lower case/], ['n^2 + 4N + 6', 7, /lower case/],
    ['n^2.5', 2, /whole number/], ['n^(2.5)', 2, /whole number/], ['n^(2', 4, /not closed/], ['n^(n)', 2, /in a power/], ['n^2.', 2, /whole number/],
    ['n^-1', 2, /whole number from 0 up/], ['n^−2', 2, /from 0 up/], ['n⁻¹', 1, /whole number from 0 up/],
    ['n/n', 2, /Dividing by n/], ['1/(n+1)', 2, /Dividing by n/], ['(n^2+n)/n', 8, /Dividing by n/],
    ['n/0', 2, /divides by zero/], ['n/(1-1)', 2, /divides by zero/], ['n / 0.0', 4, /divides by zero/],
    ['log n', 0, /“log” is not n/], ['n log n', 2, /“log” is not n/], ['nlogn', 0, /“nlogn” is not n/],
    ['x', 0, /“x” is not n.*multiply, write \* or ×/], ['3x n', 1, /“x” is not n.*multiply/], ['T(n) = n^2', 0, /“T” is not n/],
    ['2^n', 2, /whole number: n .*in a power/], ['n^n', 2, /in a power/],
    ['n^20', 2, /n\^20.*up to n\^19/], ['n^10 * n^10', 7, /n\^20/], ['n²⁰', 1, /n\^20/], ['n^19 * n', 7, /n\^20/],
    ['(n+1)^20', 6, /n\^20/], ['((n+1)^10)^2', 11, /n\^20/], ['(n^5)^4', 6, /n\^20/], ['(n^10)^3', 7, /makes n\^30/], ['(n^2+1)^12', 8, /makes n\^24/],
    ['(n+1)^1000', 6, /1000.*64 at most/], ['2^65', 2, /65.*64 at most/], [`n^${'9'.repeat(1990)}`, 2, /that many digits/],
    ['(10^60)^20', 8, /far larger/], ['9^64 * 9^64 * 9^64 * 9^64 * 9^64 * 9^64', 35, /far larger/],
    ['', 0, /empty/], ['   ', 3, /empty/], ['Time complexity:', 16, /empty/], ['time complexity:  ', 18, /empty/],
    ['(n+1', 4, /“\(” at character 1 is not closed/], ['n+1)', 3, /“\)” closes no “\(”/], ['n(n+4', 5, /not closed/],
    ['()', 1, /Nothing between/], ['n^2 +', 5, /after “\+”/], ['n^', 2, /after “\^”/], ['2 *', 3, /after “\*”/],
    ['1,5n', 1, /decimal with a point/], ['1.2.3', 3, /one point/], ['.', 0, /a point needs a digit/], ['n + .', 4, /a point needs a digit/],
    ['n 2', 2, /right after another factor/], ['(n+1)2', 5, /right after another factor/], ['2 3', 2, /right after another factor/],
    ['n^2^2', 3, /power of a power/], ['n**2**2', 4, /power of a power/],
    ['nn', 0, /write n\*n or n\^2/], ['𝑛', 0, /“𝑛”/], ['*n', 0, /nothing before it/], ['n = 3', 2, /“=”/], ['n + ?', 4, /“\?”/],
    [MB_OF_DIGITS, 2000, /more than 2,000 characters/], ['1'.repeat(61), 0, /more than 60 digits/], [`n + ${'7'.repeat(61)}`, 4, /60 digits/],
    [`${'('.repeat(41)}n${')'.repeat(41)}`, 40, /more than 40 deep/],
    [Array(301).fill('n').join('+'), 600, /more than 300 numbers and n's/],
];

describe('answers that are not read', () => {
    for (const [written, at, why] of UNREAD) {
        test(`${JSON.stringify(written.length > 40 ? `${written.slice(0, 30)}… (${written.length} characters)` : written)} stops at ${at}: ${why.source}`, () => {
            const read = readAnswer(written);
            assert.equal(read.terms, undefined);
            assert.equal(read.error.at, at);
            assert.match(read.error.why, why);
            assert.match(read.error.why, /^[“A-Z].*[.)]$/s, 'a sentence');
        });
    }

    test('a 2,000-character answer is read, and one more character is not', () => {
        const longest = `n${' '.repeat(1999)}`;
        assert.deepEqual(readAnswer(longest).terms, new Map([[1, 100n]]));
        assert.equal(readAnswer(`${longest} `).error.at, 2000);
        assert.deepEqual(readAnswer(`1${'0'.repeat(59)}`).terms, new Map([[0, 10n ** 61n]]));
        assert.ok(readAnswer(Array(300).fill('n').join('+')).terms);
        assert.ok(readAnswer(`${'('.repeat(40)}n${')'.repeat(40)}`).terms);
    });

    test('what is not text reads as an empty answer', () => {
        for (const value of [undefined, null, 3])
            assert.match(readAnswer(value).error.why, /empty/);
    });
});

describe('extreme answers, each read and judged within 50 ms of processor time', () => {
    const EXTREME = [
        ['nineteen', MB_OF_DIGITS], ['nineteen', `${'1'.repeat(1999)}`], ['nineteen', '(n+1)^1000'], ['nineteen', `(n+1)^${'9'.repeat(1995)}`],
        ['nineteen', `Time complexity: ${lines.get('nineteen')}`], ['nineteen', lines.get('nineteen').replaceAll('.00', '')],
        ['nineteen', Array(99).fill('(n+1)^19').join('+')], ['nineteen', Array(99).fill('(n-1/7)^19').join('-')],
        ['nineteen', Array(150).fill('1/7').join('*')], ['nineteen', Array(150).fill('9^64').join('+')],
        ['nineteen', Array(95).fill(`339999995214436420000000000000000000000`).join('*')],
        ['nineteen', `${'('.repeat(40)}n+1${')^2'.repeat(4)}${')'.repeat(36)}`], ['nineteen', `${'-'.repeat(1999)}n`],
        ['big', `1${'0'.repeat(39)}n`], ['big', '339999995214436420000000000000000000000.00 * n^1'],
        ['nineteen', Array(299).fill('n').join('*')], ['nineteen', `${'n*'.repeat(19)}1/3${'*1/3'.repeat(140)}`],
    ];
    readAnswer('n^2 + 4n + 6');
    for (const [name, written] of EXTREME) {
        test(`${written.length} characters: ${JSON.stringify(written.slice(0, 40))}`, () => {
            const [read, took] = withProcessorMs(() => {
                const answer = readAnswer(written);
                if (answer.terms)
                    judgeTerms(answer.terms, lines.get(name));
                return answer;
            });
            assert.ok(took < 50, `${took.toFixed(1)} ms of processor time`);
            assert.ok(read.terms || read.error.why.length > 0);
        });
    }
});

// A run's model, as the page builds it from the native command's run.
const work = mkdtempSync(join(tmpdir(), 'loopcost-answers-'));
let files = 0;
function modelOf(text) {
    const path = join(work, `program-${++files}`);
    writeFileSync(path, text);
    const input = new TextEncoder().encode(text);
    const run = native(input);
    const result = describeRun(input, { status: run.status, output: new Uint8Array(run.stdout), offset: nativeOffset(path) });
    return runModel(result, { kind: 'editor', text }, input);
}
// The ids of the statements whose words are those named ("OP 5", or "OP
// 1, line 2" where the words are not enough), from the model's spans of
// the program's text.
function idsOf(model, ...named) {
    const text = model.source.text;
    const lineAt = (at) => text.slice(0, at).split('\n').length;
    return [...model.spans].filter(([, span]) => named.some((name) => {
        const [words, line] = name.split(', line ');
        return text.slice(...span) === words && (line === undefined || lineAt(span[0]) === Number(line));
    })).map(([node]) => node.id).sort((a, b) => a - b);
}
// What each operation adds, as the native command prints it, by the
// operation's first position.
const figuresOf = (text) => new Map(statementsOf(text).filter((s) => s.kind === 'op').map((s) => [s.from, nativeCost(addsProgram(text, s))]));

describe('hints in steps', () => {
    const stepsFor = (text, written, figures = new Map()) => {
        const model = modelOf(text);
        const read = readAnswer(written);
        return { model, steps: hintSteps(judgeTerms(read.terms, nativeCost(text)), model.why, figures) };
    };

    test('three deep answered n^3 + 5n^2: the extra n^2 has no statements, so the n^1 ones are pointed at, OP 5 on line 8', () => {
        const { program } = exercise('three-deep');
        const { model, steps } = stepsFor(program, 'n^3 + 5n^2', figuresOf(program));
        assert.equal(steps.length, 3);
        assert.equal(steps[0].text, 'n^3: right. n^2: yours has one; the program has none. n^1: yours has none; the program has one.');
        assert.doesNotMatch(steps[0].text, /5/, 'the right figure is not given');
        assert.deepEqual(steps[0].nodes, []);
        assert.equal(steps[1].term, 2);
        assert.equal(steps[1].power, 1);
        assert.deepEqual(steps[1].nodes, idsOf(model, 'OP 5'));
        assert.match(steps[1].text, /OP 5 \(line 8\)/);
        assert.match(steps[1].text, /no statement is inside exactly 2 loops over n/i);
        assert.equal(steps[2].text, 'OP 5 (line 8) × n (LOOP n, line 2) = 5.00 * n^1.');
        assert.deepEqual(steps[2].nodes, idsOf(model, 'OP 5'));
    });

    test('the bundled example with a wrong n^1: OP 4 is pointed at, and its arithmetic is the analyser\'s figure', () => {
        const { program } = exercise('the-example');
        const { model, steps } = stepsFor(program, 'n^2 + 3n + 6', figuresOf(program));
        assert.equal(steps[0].text, 'n^2: right. n^1: yours differs. The constant: right.');
        assert.doesNotMatch(steps[0].text, /4/);
        assert.deepEqual([steps[1].term, steps[1].power], [1, 1]);
        assert.deepEqual(steps[1].nodes, idsOf(model, 'OP 4'));
        assert.equal(steps[2].text, 'OP 4 (line 6) × n (LOOP n, line 2) = 4.00 * n^1.');
        // without the figures, the arithmetic alone
        const bare = stepsFor(program, 'n^2 + 3n + 6').steps;
        assert.equal(bare[2].text, 'OP 4 (line 6) × n (LOOP n, line 2).');
    });

    test('a count below zero with a wrong constant: both statements of the constant, the first worked out', () => {
        const { program } = exercise('negative');
        const { model, steps } = stepsFor(program, '7', figuresOf(program));
        assert.equal(steps[0].text, 'The constant: yours differs.');
        assert.deepEqual(steps[1].nodes, idsOf(model, 'OP 1', 'OP 5'));
        assert.match(steps[1].text, /OP 1 \(line 3\) and OP 5 \(line 5\)/);
        assert.match(steps[2].text, /^One of the 2: OP 1 \(line 3\) × -2 \(LOOP -2, line 2\) = -2\.00\./);
    });

    const POINTED = [
        // [program, answer, term, the power pointed at, the statements]
        [exercise('the-example').program, 'n^2 + 6', 1, 1, ['OP 4']],
        [exercise('the-example').program, 'n^2 + 4n', 0, 0, ['OP 2']],
        [exercise('the-example').program, 'n^3 + n^2 + 4n + 6', 3, 2, ['OP 1']],
        [exercise('one-loop').program, '2n + 1', 0, 1, ['OP 2']],
        [exercise('one-op').program, 'n + 3', 1, 0, ['OP 3']],
        [exercise('list-adds').program, 'n + 2', 0, 0, ['OP 1, line 2', 'OP 2']],
        [exercise('nested').program, '2n', 2, 2, ['OP 1']],
        [PROGRAMS.cancel, 'n', 1, 1, ['OP 1', 'OP -1']],
        [PROGRAMS.square, 'n^3 + n^2 + 2n + 1', 3, 2, ['OP 1']],
    ];
    for (const [program, written, term, power, words] of POINTED) {
        test(`${JSON.stringify(written)} for ${nativeCost(program)}: ${words.join(', ')} pointed at`, () => {
            const { model, steps } = stepsFor(program, written);
            assert.deepEqual([steps[1].term, steps[1].power], [term, power]);
            assert.deepEqual(steps[1].nodes, idsOf(model, ...words));
            assert.ok(steps.at(-1).nodes.length === 1 && steps[1].nodes.includes(steps.at(-1).nodes[0]));
        });
    }

    test('no steps for a right answer or an overflowed line; no statements to point at without a model\'s groups', () => {
        const { program } = exercise('the-example');
        const model = modelOf(program);
        assert.deepEqual(hintSteps(judgeTerms(readAnswer('n^2 + 4n + 6').terms, nativeCost(program)), model.why), []);
        assert.deepEqual(hintSteps(judgeTerms(readAnswer('n').terms, nativeCost('BEGIN LOOP 10 OP 1e38 END END')), []), []);
        const steps = hintSteps(judgeTerms(readAnswer('n').terms, nativeCost(program)), []);
        assert.equal(steps.length, 2);
        assert.deepEqual(steps[1].nodes, []);
    });

    test('a row\'s arithmetic leaves out a figure that is not the analyser\'s', () => {
        const row = { from: 7, words: 'OP 2', line: 3, loops: [{ count: 'n', words: 'LOOP n', line: 2 }, { count: '3', words: 'LOOP 3', line: 3 }] };
        assert.equal(rowArithmetic(row, new Map([[7, '6.00 * n^1']])), 'OP 2 (line 3) × n (LOOP n, line 2) × 3 (LOOP 3, line 3) = 6.00 * n^1');
        assert.equal(rowArithmetic(row, new Map([[7, 'no report']])), 'OP 2 (line 3) × n (LOOP n, line 2) × 3 (LOOP 3, line 3)');
        assert.equal(rowArithmetic(row), 'OP 2 (line 3) × n (LOOP n, line 2) × 3 (LOOP 3, line 3)');
    });
});

describe('the exercises agree with the analyser', () => {
    test('a count below zero or a fraction asks what the analyser prints, and its note works out to the native line', () => {
        for (const id of ['negative', 'fractional']) {
            const e = exercise(id);
            assert.match(e.question, /what does the analyser print/i);
            const [, arithmetic, result] = /, so (.*) = (\S+)\.$/.exec(e.note);
            assert.equal(result, nativeCost(e.program));
            assert.ok(judgeTerms(readAnswer(arithmetic).terms, nativeCost(e.program)).terms.every((t) => t.kind === 'right'), arithmetic);
        }
    });

    const half = exercise('write-half');
    const FORBIDDEN = [
        ['BEGIN LOOP n OP 1.5 END END', 1, 'OP 1.5'],
        ['BEGIN LOOP n OP 1.50 END END', 1, 'OP 1.50'],
        ['BEGIN\n  LOOP n\n    OP 001.5\n  END\nEND\n', 3, 'OP 001.5'],
        ['BEGIN LOOP n OP 15e-1 END END', 1, 'OP 15e-1'],
        ['BEGIN LOOP n OP +1.5 END END', 1, 'OP +1.5'],
        ['BEGIN LOOP n OP .15E1 END END', 1, 'OP .15E1'],
        ['BEGIN LOOP n OP 1.5000 END END', 1, 'OP 1.5000'],
        ['BEGIN\tLOOP\vn\fOP\r1.5 END END', 1, 'OP 1.5'],
        ['BEGIN LOOP n OP 1 END\nLOOP n\nOP 1.5x END END', 3, 'OP 1.5x'],
        ['BEGIN LOOP n LOOP 3 OP 0.5 END END END', null],
        ['BEGIN LOOP n OP 1.55 END END', null],
        ['BEGIN LOOP n OP -1.5 END END', null],
        ['BEGIN LOOP n OP 0.15 END END', null],
        ['BEGIN LOOP 1.5 LOOP n OP 1 END END END', null],
        ['BEGIN LOOP n OP 1.5e99999999999999999999 END END', null],
        ['BEGIN LOOP n OP1.5 END END', null],
        ['BEGIN LOOP n OP\u00a01.5 END END', null],
        ['', null],
    ];
    for (const [program, line, used] of FORBIDDEN) {
        test(`${JSON.stringify(program)} ${line === null ? 'is allowed' : `is refused at line ${line}`}`, () => {
            const said = forbiddenUse(half, program);
            if (line === null) {
                assert.equal(said, null);
                return;
            }
            assert.match(said, new RegExp(`^Line ${line} has ${used.replace(/[.+]/g, '\\$&')}, `));
            assert.match(said, /OP 1\.5\b/);
        });
    }

    test('a program that is refused costs the target all the same, and the solution is not refused', () => {
        assert.equal(nativeCost('BEGIN LOOP n OP 1.50 END END'), half.target);
        assert.equal(nativeCost('BEGIN LOOP n OP 1.5x END END'), half.target);
        assert.equal(forbiddenUse(half, half.solution), null);
        for (const e of EXERCISES.filter((x) => !x.forbid))
            assert.equal(forbiddenUse(e, 'BEGIN LOOP n OP 1.5 END END'), null, e.id);
    });
});

describe('stored progress', () => {
    const entry = (solved, seen, tries) => ({ solved, seen, tries });
    const PROGRESS = [
        ['{"one-op":{"solved":true,"seen":false,"tries":2}}', { 'one-op': entry(true, false, 2) }],
        ['{"one-op":"solved"}', {}],
        ['{"one-op":["solved"]}', {}],
        ['{"one-op":null,"nested":{"tries":1}}', { nested: entry(false, false, 1) }],
        ['{"one-op":{"solved":"true","seen":1,"tries":"3"}}', { 'one-op': entry(false, false, 0) }],
        ['{"a":{"tries":2.5},"b":{"tries":-1},"c":{"tries":1e300},"d":{"tries":9007199254740991}}',
            { a: entry(false, false, 0), b: entry(false, false, 0), c: entry(false, false, 0), d: entry(false, false, 9007199254740991) }],
        ['{"one-op":{"solved":true,"extra":"x"}}', { 'one-op': entry(true, false, 0) }],
        ['{"no-such-exercise":{"seen":true}}', { 'no-such-exercise': entry(false, true, 0) }],
        ['"one-op"', {}], ['[{"solved":true}]', {}], ['null', {}], ['3', {}], ['true', {}],
        ['not json', {}], ['{"one-op":', {}], ['', {}], [null, {}], [undefined, {}],
    ];
    for (const [stored, expected] of PROGRESS) {
        test(`${JSON.stringify(stored)} reads as ${JSON.stringify(expected)}`, () => {
            assert.deepEqual({ ...progressFrom(stored) }, expected);
        });
    }

    test('an entry named __proto__ is an entry like any other and changes no prototype', () => {
        const progress = progressFrom('{"__proto__":{"solved":true},"one-op":{"seen":true}}');
        assert.equal(Object.getPrototypeOf(progress), null);
        assert.deepEqual(Object.keys(progress), ['__proto__', 'one-op']);
        assert.equal(({}).solved, undefined);
        assert.equal(progress.toString, undefined);
    });
});
