// What a finished run means for the page: the report to show, where the
// word of a diagnostic lies, and the listings that the tree is drawn from.
import { ENTRIES_PER_LINE, INORDER_HEADER, POSTORDER_HEADER, TOKEN_KINDS, listingEntries, parseMessage, splitReport } from './report.js';

// What the page shows at most of a report, and of its tree.
const SHOWN_REPORT_BYTES = 1 << 20;
export const DRAWN_NODES = 2000;
// The most bytes that one listing entry takes: the longest label (a count or
// cost of 39 integer digits and two decimals) and what separates entries.
const MAX_ENTRY_BYTES = 64;

// The reader's white space: space, tab, line feed, vertical tab, form
// feed, carriage return.
export const WHITE_SPACE = ' \t\n\v\f\r';
const WHITE_SPACE_BYTES = new Set(Array.from(WHITE_SPACE, (c) => c.charCodeAt(0)));

// Where the word that decided a diagnostic lies: the analyser leaves the
// input just past that word and the white-space byte after it (or at the
// end, for a word that ends the input). [start, end) in bytes.
function decidingWord(input, offset) {
    let end = offset;
    if (end > 0 && WHITE_SPACE_BYTES.has(input[end - 1]))
        end--;
    let start = end;
    while (start > 0 && !WHITE_SPACE_BYTES.has(input[start - 1]))
        start--;
    return [start, end];
}

// Counts the entries of a listing that starts at `from` without decoding
// it: each line ends in a line feed, and every line but the last holds
// ENTRIES_PER_LINE, the last one more than its ", " separators.
const LINE_FEED = 0x0a;
const COMMA = 0x2c;

function countEntries(bytes, from) {
    let fullLines = 0;
    let lastLine = from;
    for (let i = bytes.indexOf(LINE_FEED, from); i >= 0 && i < bytes.length - 1; i = bytes.indexOf(LINE_FEED, i + 1)) {
        fullLines++;
        lastLine = i + 1;
    }
    let last = 1;
    for (let i = bytes.indexOf(COMMA, lastLine); i >= 0; i = bytes.indexOf(COMMA, i + 1))
        last++;
    return ENTRIES_PER_LINE * fullLines + last;
}

function findBytes(bytes, text, from) {
    const needle = new TextEncoder().encode(text);
    for (let i = bytes.indexOf(needle[0], from); i >= 0; i = bytes.indexOf(needle[0], i + 1)) {
        let j = 1;
        while (j < needle.length && bytes[i + j] === needle[j])
            j++;
        if (j === needle.length)
            return i;
    }
    return -1;
}

// What the page needs of a finished run.
export function describeRun(input, { status, output, offset }) {
    const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
    const truncated = output.length > SHOWN_REPORT_BYTES;
    const shown = decoder.decode(output.subarray(0, SHOWN_REPORT_BYTES));
    const result = { status, shown, truncated, reportBytes: output.length, word: null, listings: null, offset };
    if (status !== 0) {
        // a diagnostic names a word, the nesting limit the word it stopped at
        const message = parseMessage(shown);
        if (message && message.kind !== 'memory')
            result.word = message.token === TOKEN_KINDS.end ? [input.length, input.length] : decidingWord(input, offset);
        return result;
    }
    if (!truncated) {
        const parts = splitReport(shown);
        result.listings = parts && { complexity: parts.complexity, postorder: parts.postorder, inorder: parts.inorder, nodes: parts.inorder.length };
        return result;
    }
    // a large report: the complexity line, the count, and the start of the
    // inorder listing, read from the bytes. The two listings are as long as
    // each other and the postorder's header is the longer, so the inorder
    // listing starts past the middle.
    const postorderAt = findBytes(output, POSTORDER_HEADER, 0);
    const inorderAt = findBytes(output, INORDER_HEADER, Math.floor(output.length / 2));
    if (inorderAt < 0 || postorderAt < 0)
        return result;
    const bodyAt = inorderAt + INORDER_HEADER.length;
    const headEnd = Math.min(output.length, bodyAt + (DRAWN_NODES + 1) * MAX_ENTRY_BYTES);
    const inorder = listingEntries(decoder.decode(output.subarray(bodyAt, headEnd)));
    // the last entry read may be cut short
    if (headEnd < output.length)
        inorder.pop();
    result.listings = {
        complexity: decoder.decode(output.subarray(0, postorderAt)).replace(/\n+$/, ''),
        postorder: null,
        inorder: inorder.slice(0, DRAWN_NODES + 1),
        nodes: countEntries(output, bodyAt),
    };
    return result;
}
