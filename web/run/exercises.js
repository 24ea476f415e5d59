// The exercises bundled with the page, from one operation to nested,
// counted, fractional and negative counts, and what a learner's progress
// through them is. A "cost" exercise shows a program and asks for its
// cost; `answer` is what the analyser prints for it; `question`, where
// given, is asked in place of the usual one, and `note` says why the
// analyser counts the program as it does. A "program" exercise asks for a
// program that costs `target`; `solution` is one; `forbid`, where given,
// is a statement that it rules out: {word, value, why}, the keyword and
// the value of the word after it. The tests hold the answers, targets and
// solutions to the native command.
import { WHITE_SPACE } from './outcome.js';
import { linesOf } from './source.js';

export const EXERCISES = [
    {
        id: 'one-op', kind: 'cost', title: 'One operation',
        program: 'BEGIN\n  OP 3\nEND\n', answer: '3.00',
    },
    {
        id: 'one-loop', kind: 'cost', title: 'A loop over n',
        program: 'BEGIN\n  LOOP n\n    OP 2\n  END\nEND\n', answer: '2.00 * n^1',
    },
    {
        id: 'list-adds', kind: 'cost', title: 'A list adds',
        program: 'BEGIN\n  OP 1\n  LOOP n\n    OP 1\n  END\n  OP 2\nEND\n', answer: 'n^1 + 3.00',
    },
    {
        id: 'two-loops', kind: 'cost', title: 'Two loops, one after the other',
        program: 'BEGIN\n  LOOP n\n    OP 1\n  END\n  LOOP n\n    OP 2\n  END\nEND\n', answer: '3.00 * n^1',
    },
    {
        id: 'nested', kind: 'cost', title: 'A loop inside a loop',
        program: 'BEGIN\n  LOOP n\n    LOOP n\n      OP 1\n    END\n  END\nEND\n', answer: 'n^2',
    },
    {
        id: 'counted', kind: 'cost', title: 'A counted loop',
        program: 'BEGIN\n  LOOP 4\n    OP 2.5\n  END\nEND\n', answer: '10.00',
    },
    {
        id: 'counted-around-n', kind: 'cost', title: 'A counted loop around a loop over n',
        program: 'BEGIN\n  LOOP 3\n    LOOP n\n      OP 2\n    END\n  END\nEND\n', answer: '6.00 * n^1',
    },
    {
        id: 'the-example', kind: 'cost', title: 'The bundled example',
        program: 'BEGIN\n  LOOP n\n    LOOP n\n      OP 1\n    END\n    OP 4\n  END\n  LOOP 3\n    OP 2\n  END\nEND\n',
        answer: 'n^2 + 4.00 * n^1 + 6.00',
    },
    {
        id: 'fractional', kind: 'cost', title: 'A fractional count',
        program: 'BEGIN\n  LOOP 2.5\n    OP 2\n  END\nEND\n', answer: '5.00',
        question: 'What does the analyser print for this program?',
        note: 'A loop cannot really run 2.5 times; the analyser multiplies its body\'s cost by the count as written, so 2.5 × 2 = 5.00.',
    },
    {
        id: 'negative', kind: 'cost', title: 'A count below zero',
        program: 'BEGIN\n  LOOP -2\n    OP 1\n  END\n  OP 5\nEND\n', answer: '3.00',
        question: 'What does the analyser print for this program?',
        note: 'A loop cannot really run −2 times; the analyser multiplies its body\'s cost by the count as written, so −2 × 1 + 5 = 3.00.',
    },
    {
        id: 'three-deep', kind: 'cost', title: 'Three deep, and one more',
        program: 'BEGIN\n  LOOP n\n    LOOP n\n      LOOP n\n        OP 1\n      END\n    END\n    OP 5\n  END\nEND\n',
        answer: 'n^3 + 5.00 * n^1',
    },
    {
        id: 'write-n', kind: 'program', title: 'n^1',
        target: 'n^1', solution: 'BEGIN\n  LOOP n\n    OP 1\n  END\nEND\n',
    },
    {
        id: 'write-3n2', kind: 'program', title: '3.00 * n^2',
        target: '3.00 * n^2', solution: 'BEGIN\n  LOOP n\n    LOOP n\n      OP 3\n    END\n  END\nEND\n',
    },
    {
        id: 'write-n2-2', kind: 'program', title: 'n^2 + 2.00',
        target: 'n^2 + 2.00', solution: 'BEGIN\n  LOOP n\n    LOOP n\n      OP 1\n    END\n  END\n  OP 2\nEND\n',
    },
    {
        id: 'write-half', kind: 'program', title: '1.50 * n^1, with no OP 1.5',
        target: '1.50 * n^1', solution: 'BEGIN\n  LOOP n\n    LOOP 3\n      OP 0.5\n    END\n  END\nEND\n',
        forbid: { word: 'OP', value: '1.5', why: 'An OP 1.5 in a loop over n is the target itself: make 1.5 out of other counts and costs.' },
    },
];

// The program that a program exercise starts from.
export const PROGRAM_START = 'BEGIN\n  \nEND\n';

const WORD = new RegExp(`[^${WHITE_SPACE}]+`, 'g');
// The number at the start of a word, as the analyser reads one: an
// optional sign, digits with an optional point (a digit at least), an
// optional exponent.
const NUMBER_START = /^([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?/;
// An exponent of more digits than this puts a value other than 0 far from
// any value an exercise rules out.
const EXPONENT_DIGITS = 15;

// A decimal's value in one spelling (digits without zeros at either end,
// and where the point goes), so that two words are equal exactly when
// their values are: "1.5", "1.50", "001.5", "15e-1" are all "15@1". A word
// that does not start with a number is worth 0, as the analyser takes it.
function decimalValue(word) {
    const m = NUMBER_START.exec(word);
    const [, sign, whole, fraction = '', exponent = '0'] = m;
    if (whole === '' && fraction === '')
        return '0';
    const digits = `${whole}${fraction}`;
    const leading = digits.length - digits.replace(/^0+/, '').length;
    const significant = digits.replace(/^0+/, '').replace(/0+$/, '');
    if (significant === '')
        return '0';
    if (exponent.replace(/^[+-]?0*/, '').length > EXPONENT_DIGITS)
        return `${sign === '-' ? '-' : ''}${significant}@${exponent}`;
    const point = whole.length - leading + Number(exponent);
    return `${sign === '-' ? '-' : ''}${significant}@${point}`;
}

// Whether a program uses what its exercise rules out: null where it does
// not (or the exercise rules nothing out), else a sentence that names the
// line. The program's words are read only as words, split at white space.
export function forbiddenUse(exercise, programText) {
    const forbid = exercise?.forbid;
    if (!forbid || typeof programText !== 'string')
        return null;
    const value = decimalValue(forbid.value);
    const words = [...programText.matchAll(WORD)];
    const lineOf = linesOf(programText);
    for (let k = 0; k + 1 < words.length; k++) {
        if (words[k][0] === forbid.word && decimalValue(words[k + 1][0]) === value) {
            const used = `${forbid.word} ${words[k + 1][0]}`;
            return `Line ${lineOf(words[k].index)} has ${used}, and this exercise rules out ${forbid.word} ${forbid.value}. ${forbid.why}`;
        }
    }
    return null;
}

// A learner's progress as stored ({id: {solved, seen, tries}} as JSON), in
// a clean object: an entry of any other shape is dropped, a field of the
// wrong kind is taken as not set (solved and seen false, tries 0), and
// anything that is not such JSON at all gives no progress. Ids of no
// exercise here are kept, so that a page that lists fewer exercises does
// not lose the progress that another one stored. Never throws.
export function progressFrom(storedText) {
    let stored;
    try {
        stored = JSON.parse(storedText);
    } catch {
        return Object.create(null);
    }
    const progress = Object.create(null);
    if (!isRecord(stored))
        return progress;
    for (const [id, entry] of Object.entries(stored)) {
        if (!isRecord(entry))
            continue;
        progress[id] = {
            solved: entry.solved === true,
            seen: entry.seen === true,
            tries: Number.isSafeInteger(entry.tries) && entry.tries >= 0 ? entry.tries : 0,
        };
    }
    return progress;
}

const isRecord = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
