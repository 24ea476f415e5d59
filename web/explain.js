// What a run that ended without a report means, in plain words: one
// sentence for each message the analyser prints, read off its text and the
// words of the program before the word that it names. Nothing here parses
// the program or computes a cost.

// The kind numbers that a diagnostic shows, by what they name.
const KIND_WORDS = new Map([
    [10, 'BEGIN'], [11, 'END'], [12, 'LOOP'], [13, 'OP'], [15, 'n'],
]);
const NUMBER_KIND = 14;
const END_OF_INPUT_KIND = 16;
const KEYWORDS = new Set(KIND_WORDS.values());

const SYNTAX_ERROR = /^Syntax error at '(.*)' (\d+) \(([124])\)!\n$/s;
const STATEMENT_ERROR = /^Syntax error at (.*) (\d+) num=(-?\d+)!\(5\)\n$/s;
const NESTING_LIMIT = 'Too many nested loops over n';
const OUT_OF_MEMORY = 'Out of memory!';

// What a word of that kind is, for a sentence: `End` is a number word.
function kindOf(word, kind) {
    if (kind === END_OF_INPUT_KIND)
        return 'the end of the program';
    if (kind !== NUMBER_KIND)
        return `${KIND_WORDS.get(kind)}`;
    const near = [...KEYWORDS].find((k) => k.toLowerCase() === word.toLowerCase());
    const because = near ? ` (keywords are case-sensitive: "${word}" is not ${near})` : '';
    return `"${word}", a number (kind 14: any word other than BEGIN, END, LOOP, OP and n)${because}`;
}

// Where the word after LOOP or OP, taken whatever it is, was a keyword:
// the sentence that says so. `before` are the two words before the one that
// the diagnostic names.
function takenKeyword(before) {
    const [header, taken] = before;
    if ((header === 'LOOP' || header === 'OP') && KEYWORDS.has(taken))
        return ` The word after ${header} is always its ${header === 'LOOP' ? 'count' : 'cost'}: "${taken}" was taken as one, so the statement went on from the next word.`;
    return '';
}

// The sentence for a run's message, or null for a report. `before`: the two
// words of the program before the word that the message names.
export function explainMessage(text, before = []) {
    if (text.startsWith(NESTING_LIMIT))
        return 'The program parsed, but a loop over n around a body that already grows like n^19 would make n^20: at most 19 loops over n can nest, so there is no report.';
    if (text.startsWith(OUT_OF_MEMORY))
        return 'The program does not fit in the memory that the analyser could have here, so there is no report.';
    let m = SYNTAX_ERROR.exec(text);
    if (m) {
        const [, word, kindText, check] = m;
        const kind = Number(kindText);
        const what = kindOf(word, kind);
        if (check === '1')
            return `(1): a program starts with BEGIN; it starts with ${what}.`;
        if (kind === END_OF_INPUT_KIND)
            return check === '2'
                ? '(2): the program ended without the END that closes it: an END is missing.'
                : "(4): the program ended inside a loop: an END is missing (a loop's body ends with END, and so does the program).";
        const after = kind === NUMBER_KIND ? ', so it was read as a number and ends nothing' : '';
        return check === '2'
            ? `(2): the program's statements end with END; after them came ${what}${after}.${takenKeyword(before)}`
            : `(4): a loop's body ends with END; after it came ${what}${after}.${takenKeyword(before)}`;
    }
    m = STATEMENT_ERROR.exec(text);
    if (m) {
        const [, word, kindText, num] = m;
        const kind = Number(kindText);
        const value = kind === NUMBER_KIND ? ` (worth ${num} as a number)` : '';
        return `(5): a statement starts with LOOP or OP; this one starts with ${kindOf(word, kind)}${value}.${takenKeyword(before)}`;
    }
    return null;
}
