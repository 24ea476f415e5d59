// What a run that ended without a report means, in plain words: one
// sentence for each message the analyser prints, read off its text and the
// words of the program before the word that it names. Nothing here parses
// the program or computes a cost.
import { LOOP_OVER_N, TOKEN_KINDS, complexityTerms, parseMessage, polynomialText, printedHundredths } from './report.js';

// The words that a diagnostic's kind numbers name.
const KIND_WORDS = new Map(['BEGIN', 'END', 'LOOP', 'OP', 'n'].map((word) => [TOKEN_KINDS[word], word]));
const KEYWORDS = new Set(KIND_WORDS.values());

// What a word of that kind is, for a sentence: `End` is a number word.
function kindOf(word, kind) {
    if (kind === TOKEN_KINDS.end)
        return 'the end of the program';
    if (kind !== TOKEN_KINDS.number)
        return `${KIND_WORDS.get(kind)} (kind ${kind})`;
    const near = nearKeyword(word);
    const because = near ? ` (keywords are case-sensitive: "${word}" is not ${near}; did you mean ${near}?)` : '';
    return `"${word}", a number (kind ${TOKEN_KINDS.number}: any word other than BEGIN, END, LOOP, OP and n)${because}`;
}

// Where the word after LOOP or OP, taken whatever it is, was a keyword
// (other than a loop's n, its count): the sentence that says so. `before`
// are the two words before the one that the diagnostic names.
function takenKeyword(before) {
    const [header, taken] = before;
    if ((header === 'LOOP' || header === 'OP') && KEYWORDS.has(taken) && !(header === 'LOOP' && taken === 'n'))
        return ` The word after ${header} is always its ${header === 'LOOP' ? 'count' : 'cost'}: "${taken}" was taken as one, so the statement went on from the next word.`;
    return '';
}

// The sentence for a run's message (parseMessage's), or null for a
// report. `before`: the two words of the program before the word that the
// message names.
export function explainMessage(message, before = []) {
    if (message === null)
        return null;
    if (message.kind === 'nesting')
        return 'The program parsed, but a loop over n around a body that already grows like n^19 would make n^20: at most 19 loops over n can nest, so there is no report.';
    if (message.kind === 'memory')
        return 'The program does not fit in the memory that the analyser could have here, so there is no report.';
    const { word, token } = message;
    const what = kindOf(word, token);
    if (message.kind === 'statement') {
        const value = ` (num=${message.num}: the word's value, read as a number)`;
        // an END where a statement must come: a list with none in it
        if (token === TOKEN_KINDS.END && before.at(-1) === 'BEGIN')
            return `(5): a program holds at least one statement between BEGIN and END; this one has none, and END came where its first statement must start${value}.`;
        const [header, count] = before;
        if (token === TOKEN_KINDS.END && header === 'LOOP' && (count === 'n' || !KEYWORDS.has(count)))
            return `(5): a loop's body holds at least one statement; "LOOP ${count}" has none, and its END came where the body's first statement must start${value}.`;
        return `(5): a statement starts with LOOP or OP; this one starts with ${what}${value}.${takenKeyword(before)}`;
    }
    if (message.check === 1)
        return `(1): a program starts with BEGIN; it starts with ${what}.`;
    if (token === TOKEN_KINDS.end)
        return message.check === 2
            ? '(2): the program ended without the END that closes it: an END is missing.'
            : "(4): the program ended inside a loop: an END is missing (a loop's body ends with END, and so does the program).";
    const after = token === TOKEN_KINDS.number ? ', so it was read as a number and ends nothing' : '';
    return message.check === 2
        ? `(2): the program's statements end with END; after them came ${what}${after}.${takenKeyword(before)}`
        : `(4): a loop's body ends with END; after it came ${what}${after}.${takenKeyword(before)}`;
}

// The keyword that a word is in another case ("Loop", "op", "N"), or null.
function nearKeyword(word) {
    return [...KEYWORDS].find((k) => k !== word && k.toLowerCase() === word.toLowerCase()) ?? null;
}

// "Did you mean …?" for a word that is a keyword in another case, or ''.
export function didYouMean(word) {
    const near = nearKeyword(word);
    if (near === null)
        return '';
    return near === 'n'
        ? ` Did you mean n? The size of the input is a lower-case n; "${word}" is read as a number.`
        : ` Did you mean ${near}? Keywords are upper case; "${word}" is read as a number.`;
}

// A run's message said in words alone, before its numbers are: what the
// analyser expected and which word it found instead. `text` is the
// message as the analyser prints it; null for a report, or for a message
// whose meaning has no numbers in it.
export function messageInWords(text) {
    const message = parseMessage(`${text.trimEnd()}\n`);
    if (message === null || message.kind === 'nesting' || message.kind === 'memory')
        return null;
    const { word, token } = message;
    const found = token === TOKEN_KINDS.end ? 'the end of the program' : `"${word}"`;
    const hint = token === TOKEN_KINDS.number ? didYouMean(word) : '';
    if (message.kind === 'statement') {
        if (token === TOKEN_KINDS.END)
            return 'An END came where a statement must start: a program, and every loop\'s body, holds at least one statement.';
        return `A statement starts with LOOP or OP, and this one starts with ${found}.${hint}`;
    }
    if (message.check === 1)
        return `A program starts with BEGIN, and this one starts with ${found}.${hint}`;
    if (token === TOKEN_KINDS.end)
        return message.check === 2 ? 'The program ended without its closing END.' : 'The program ended inside a loop.';
    return message.check === 2
        ? `The program's last statement is followed by ${found} where the END that closes the program must come.${hint}`
        : `A loop's body is followed by ${found} where the END that closes the loop must come.${hint}`;
}

// What a label of the listings and the tree stands for, in words.
export function labelMeaning(node) {
    if (node.kind === 'list')
        return 'Stmtlist: one link of a list of statements: its statement, then the rest of the list';
    if (node.kind === 'op')
        return 'OP-Stmt: an operation, with its cost';
    return node.label === LOOP_OVER_N
        ? 'LOOP-Stmt1: a loop over n'
        : 'LOOP-Stmt2: a loop of a count, the count rounded to a whole number in the label';
}

// Where the run at a small n ends at another figure than the printed
// polynomial gives at that n, the sentence that says why; else null.
// `terms`: the printed polynomial's (report.js complexityTerms); `end`: the
// analyser's line for the program with n given that value. Both are read
// in hundredths as printed, and the polynomial evaluated at n from them.
export function roundingNote(terms, n, end) {
    if (!terms || end === null)
        return null;
    const [printed] = complexityTerms(end);
    if (printed === undefined || printed.power !== 0 || printed.hundredths === null || terms.some((t) => t.hundredths === null))
        return null;
    const at = terms.reduce((sum, t) => sum + t.hundredths * BigInt(n) ** BigInt(t.power), 0n);
    if (at === printed.hundredths)
        return null;
    return `The printed ${polynomialText(terms)} gives ${printedHundredths(at)} at n = ${n}, and the run ends at ${end}: `
        + 'the analyser rounds a figure to hundredths only when it prints it, so the polynomial\'s coefficients are rounded before they are multiplied by n, and the run\'s end only after.';
}
