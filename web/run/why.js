// Why the total is what it is: the sum, over the operations, of what each
// one adds (its cost times the counts of the loops around it), grouped
// under the printed term of the same power of n. Every figure is the
// analyser's: what an operation adds is its sub-program's printed line
// (costs.js), the total the run's. Here the figures are only grouped, and
// the printed ones added up in hundredths to say whether they add up to
// the printed term.
import { LOOP_OVER_N, complexityTerms, powerName, printedHundredths } from './report.js';
import { linesOf, statementHead } from './source.js';
import { NO_REPORT } from './costs.js';

// The groups of a model whose tree is whole and whose words are known,
// highest power first: [{power, term, rows}], `term` the printed term of
// that power (null where the total has none), each row {node, power,
// span, from, words, line, loops: [{count, words, line}] outermost first}.
export function whyGroups(model) {
    const { tree, spans, headers, source } = model;
    if (!tree?.complete || !spans)
        return [];
    const text = source.text;
    const lineOf = linesOf(text);
    const wordsAt = (node) => statementHead(text, spans.get(node)[0]);
    const byPower = new Map();
    for (const [node, power] of tree.powers) {
        if (!spans.has(node))
            continue;
        const loops = [];
        for (let up = tree.loops.get(node); up; up = tree.loops.get(up)) {
            loops.unshift({
                count: up.label === LOOP_OVER_N ? 'n' : text.slice(...headers.get(up)),
                words: wordsAt(up),
                line: lineOf(spans.get(up)[0]),
            });
        }
        const from = spans.get(node)[0];
        if (!byPower.has(power))
            byPower.set(power, []);
        byPower.get(power).push({ node, power, span: spans.get(node), from, words: wordsAt(node), line: lineOf(from), loops });
    }
    const terms = model.terms ?? [];
    return [...byPower.keys()].sort((a, b) => b - a).map((power) => ({
        power,
        term: terms.find((t) => t.power === power && t.coef !== 0)?.text ?? null,
        rows: byPower.get(power),
    }));
}

// A figure's coefficient of n^power in hundredths: 0n where the figure has
// no such term, null where it overflowed or was not printed.
function coefficientOf(figure, power) {
    if (figure === null || figure === NO_REPORT)
        return null;
    if (overflowed(figure))
        return null;
    const terms = complexityTerms(figure);
    const term = terms.find((t) => t.power === power);
    return term ? term.hundredths : 0n;
}

// Whether a printed figure overflowed single precision (inf, -inf, nan).
export function overflowed(figure) {
    return complexityTerms(figure).some((t) => !Number.isFinite(t.coef));
}

// What a group's figures, once all are in (figures: the printed line of
// each row, in order), say of its term: null where they add up to it,
// else {kind, text} with kind 'overflow', 'cancel' or 'rounding'.
export function groupNote(group, figures) {
    const name = powerName(group.power);
    const coefficients = figures.map((figure) => coefficientOf(figure, group.power));
    const term = group.term === null ? 0n : coefficientOf(group.term, group.power);
    if (term === null || coefficients.includes(null)) {
        return {
            kind: 'overflow',
            text: `The ${name} figures overflowed single precision (inf or nan): they cannot be added up, and neither can the total.`,
        };
    }
    const sum = coefficients.reduce((a, b) => a + b, 0n);
    if (group.term === null && coefficients.some((c) => c !== 0n) && sum === 0n) {
        return {
            kind: 'cancel',
            text: `The ${name} figures cancel: they add up to 0.00, so the total has no ${name} term.`,
        };
    }
    if (sum === term)
        return null;
    const printedTerm = group.term === null ? `no ${name} term` : group.term;
    return {
        kind: 'rounding',
        text: `As printed, the ${name} figures add up to ${printedHundredths(sum)}, and the total has ${printedTerm}: each figure is rounded to single precision when it is stored, and a list's costs are added from its end, so the figures as printed need not add up to the total exactly.`,
    };
}
