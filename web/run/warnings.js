// Warnings about a program that gave a report: mistakes that still give an
// answer. A count or cost word that is not wholly a plain decimal number
// (the reader takes as much of it as forms a number, else 0: "m" is 0,
// "1,5" is 1), a count or cost read as below zero, and words after the
// program's final END, which are never read. What a word was read as comes
// from its node's label, the analyser's own; the words are only classified
// here, never converted.
import { WHITE_SPACE } from './outcome.js';
import { isPlainNumber, lineOf } from './source.js';
import { LOOP_OVER_N, labelNumber } from './report.js';

const NOT_WHITE_SPACE = new RegExp(`[^${WHITE_SPACE}]`);

// The warnings, each {from, to, text} in the text's own offsets. `headers`:
// for each statement, [node, [start, end)] of its count or cost word;
// `readUpTo`: where the analyser stopped reading (a text offset).
export function programWarnings(text, headers, readUpTo) {
    const warnings = [];
    for (const [node, [from, to]] of headers) {
        if (node.label === LOOP_OVER_N)
            continue;
        const word = text.slice(from, to);
        const read = labelNumber(node.label);
        const what = node.kind === 'op' ? 'cost' : 'count';
        const line = `Line ${lineOf(text, from)}`;
        if (!isPlainNumber(word)) {
            warnings.push({ from, to, text: `${line}: "${word}" is not a plain decimal number; the ${what} was read as ${read} (${node.label}).` });
        } else if (Number(read) < 0) {
            const meaning = node.kind === 'op'
                ? 'an operation that costs less than nothing takes time off the total'
                : "a loop cannot run fewer than no times, yet its body's cost is multiplied by it";
            warnings.push({ from, to, text: `${line}: the ${what} ${word} is below zero: ${meaning} (${node.label}).` });
        }
    }
    const skip = text.slice(readUpTo).search(NOT_WHITE_SPACE);
    if (skip >= 0) {
        const from = readUpTo + skip;
        warnings.push({
            from, to: text.length,
            text: `Line ${lineOf(text, from)}: the words after the program's final END are not read.`,
        });
    }
    return warnings;
}
