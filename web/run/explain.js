// What a run that ended without a report means, in plain words: one
// sentence for each message the analyser prints, read off its text and the
// words of the program before the word that it names. Nothing here parses
// the program or computes a cost.
import { TOKEN_KINDS } from './report.js';

// The words that a diagnostic's kind numbers name.
const KIND_WORDS = new Map(['BEGIN', 'END', 'LOOP', 'OP', 'n'].map((word) => [TOKEN_KINDS[word], word]));
const KEYWORDS = new Set(KIND_WORDS.values());

// What a word of that kind is, for a sentence: `End` is a number word.
function kindOf(word, kind) {
    if (kind === TOKEN_KINDS.end)
        return 'the end of the program';
    if (kind !== TOKEN_KINDS.number)
        return `${KIND_WORDS.get(kind)} (kind ${kind})`;
    const near = [...KEYWORDS].find((k) => k.toLowerCase() === word.toLowerCase());
    const because = near ? ` (keywords are case-sensitive: "${word}" is not ${near})` : '';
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
