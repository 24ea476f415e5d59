// Where a statement's words lie in the program's text. The tree is the
// analyser's; this only lines its nodes up with the words in the order the
// program was written: BEGIN, then each statement (OP and its cost; LOOP,
// its count, its body, END), then END.
import { WHITE_SPACE } from './outcome.js';

const WORD = new RegExp(`[^${WHITE_SPACE}]+`, 'g');

// A plain decimal number: an optional sign, digits with an optional point,
// an optional exponent after a digit. The reader takes any other word
// after LOOP or OP as a number too (as much of it as forms one, else 0).
const PLAIN_NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;
const KEYWORDS = new Set(['BEGIN', 'END', 'LOOP', 'OP']);

export function isPlainNumber(word) {
    return PLAIN_NUMBER.test(word);
}

// A word's class, for its colour: 'keyword', 'n', 'number' or
// 'not-number' (any other word, which the reader still takes as a number).
export function wordClass(word) {
    if (KEYWORDS.has(word))
        return 'keyword';
    if (word === 'n')
        return 'n';
    return isPlainNumber(word) ? 'number' : 'not-number';
}

// The line (from 1) that a text offset lies on.
export function lineOf(text, at) {
    let line = 1;
    for (let i = text.indexOf('\n'); i >= 0 && i < at; i = text.indexOf('\n', i + 1))
        line++;
    return line;
}

// The line (from 1) of any offset of one text, each found in the time of
// a binary search.
export function linesOf(text) {
    const starts = [0];
    for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1))
        starts.push(i + 1);
    return (at) => {
        let low = 0;
        let high = starts.length - 1;
        while (low < high) {
            const middle = (low + high + 1) >> 1;
            if (starts[middle] <= at)
                low = middle;
            else
                high = middle - 1;
        }
        return low + 1;
    };
}

export function wordsOf(text) {
    return Array.from(text.matchAll(WORD), (m) => [m.index, m.index + m[0].length]);
}

// The first `count` words of the text from offset `at`, [start, end) each,
// without reading further.
export function wordsFrom(text, at, count) {
    const word = new RegExp(WORD.source, 'g');
    word.lastIndex = at;
    const words = [];
    while (words.length < count) {
        const m = word.exec(text);
        if (!m)
            break;
        words.push([m.index, m.index + m[0].length]);
    }
    return words;
}

// A statement's first two words, from its first position: OP and its
// cost, LOOP and its count ("LOOP n").
export function statementHead(text, at) {
    return wordsFrom(text, at, 2).map((word) => text.slice(...word)).join(' ');
}

// Map from node to [start, end) in the text, for every statement whose
// words are all known (a tree drawn only in part leaves some out); and in
// `headers`, when given, each operation's cost word and each loop's count
// word, [start, end).
export function statementSpans(root, words, headers = null) {
    const spans = new Map();
    let next = 1;  // words[0] is BEGIN
    // visits a list's statements in order; returns false when a part of the
    // tree is missing, after which nothing further lines up
    const list = (head) => {
        for (let node = head; node; node = node.rest) {
            if (!node.stmt || !statement(node.stmt))
                return false;
        }
        return true;
    };
    const statement = (node) => {
        const first = words[next];
        if (!first)
            return false;
        if (headers && words[next + 1])
            headers.set(node, words[next + 1]);
        next += 2;
        if (node.kind === 'loop') {
            if (!node.body || !list(node.body))
                return false;
            next += 1;
        }
        const last = words[next - 1];
        if (!last)
            return false;
        spans.set(node, [first[0], last[1]]);
        return true;
    };
    list(root);
    return spans;
}
