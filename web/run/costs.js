// What each statement costs and adds, as the analyser says it: for every
// statement, sub-programs made of the program's own words, each run by the
// real module; the page shows the complexity line that each prints. The
// programs are only cut out of the text here; nothing is computed.
import { wordsFrom } from './source.js';
import { loopsOverN } from './report.js';

// What is said of a sub-program whose run gave no report.
export const NO_REPORT = 'no report';

// The sub-programs of each statement whose words are known (`spans`: node
// -> [start, end) in the text), from `enclosing` (each statement's
// innermost enclosing loop): {node, from, cost, adds, body, count,
// around}. `cost` is BEGIN, the statement, END; `adds` puts the enclosing
// loops' headers and ENDs around it; a loop's `body` is its body alone and
// `count` its count word as written (null for an operation); `around` the
// enclosing loops' count words, outermost first, and `power` how many of
// them are loops over n (the power of n of what an operation adds).
export function costPrograms(text, spans, enclosing) {
    const header = new Map();
    const headerOf = (loop) => {
        if (!header.has(loop)) {
            // LOOP and its count word
            const [start] = spans.get(loop);
            const [, [countFrom, countTo]] = wordsFrom(text, start, 2);
            header.set(loop, { text: text.slice(start, countTo), count: text.slice(countFrom, countTo), bodyFrom: countTo });
        }
        return header.get(loop);
    };
    const programs = [];
    for (const [node, [from, to]] of spans) {
        const statement = text.slice(from, to);
        const loops = [];
        for (let up = enclosing.get(node); up; up = enclosing.get(up))
            loops.unshift(up);
        const heads = loops.map(headerOf);
        const item = {
            node, from,
            cost: `BEGIN ${statement} END`,
            adds: `BEGIN ${heads.map((h) => `${h.text} `).join('')}${statement}${' END'.repeat(loops.length)} END`,
            body: null, count: null,
            around: heads.map((h) => h.count),
            power: loopsOverN(node, enclosing),
        };
        if (node.kind === 'loop') {
            const h = headerOf(node);
            item.count = h.count;
            // the body: between the count word and the loop's END
            item.body = `BEGIN ${text.slice(h.bodyFrom, to - 'END'.length)} END`;
        }
        programs.push(item);
    }
    return programs;
}

// The lines that explain a statement's cost (three for a loop, two for an
// operation), from the printed costs of its sub-programs (null where a run
// gave no report).
export function costExplanation(item, printed) {
    const said = (program) => printed.get(program) ?? NO_REPORT;
    const loops = item.around.length === 1 ? 'the loop around it' : 'the loops around it';
    const adds = item.around.length === 0
        ? `Adds ${said(item.adds)} to the program's total: it is inside no loop.`
        : `Adds ${said(item.adds)} to the program's total: its cost times ${item.around.join(' times ')} (${loops}).`;
    if (item.node.kind === 'loop') {
        return [
            `Its body costs ${said(item.body)}.`,
            `Times ${item.count === 'n' ? 'n' : `${item.count}, the count as written`}: the loop costs ${said(item.cost)} (${item.node.label}).`,
            adds,
        ];
    }
    return [`The operation costs ${said(item.cost)} (${item.node.label}).`, adds];
}
