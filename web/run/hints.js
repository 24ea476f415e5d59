// Hints for a cost answer that is not right, in steps that the view shows
// one at a time: which terms differ (not what they should be), then the
// statements that make a term that differs, then one statement's
// arithmetic. A term is found by its power of n: a statement's power is
// the number of loops over n around it (model.why groups the statements
// by it). The figures are the analyser's; none is worked out here.
import { powerName } from './report.js';
import { NO_REPORT } from './costs.js';

const termName = (power) => (power === 0 ? 'the constant' : powerName(power));
// a sentence's first word: "The constant", and a power or a statement as it is
const capital = (text) => text.replace(/^the /, 'The ');
// the statements named in one hint at most
const NAMED_ROWS = 3;

// Where a power of n comes from, in words.
function inside(power) {
    if (power === 0)
        return 'outside every loop over n';
    return power === 1 ? 'inside one loop over n' : `inside ${power} loops over n`;
}

// "OP 5 (line 8)", "OP 1 (line 3) and OP 2 (line 5)", and so on.
function statementList(rows) {
    const named = rows.slice(0, NAMED_ROWS).map((row) => `${row.words} (line ${row.line})`);
    if (rows.length > NAMED_ROWS)
        return `${named.join(', ')} and ${rows.length - NAMED_ROWS} more`;
    return named.length === 1 ? named[0] : `${named.slice(0, -1).join(', ')} and ${named.at(-1)}`;
}

// What one verdict says, without the right figure.
function verdict(term) {
    const name = capital(termName(term.power));
    switch (term.kind) {
    case 'right':
        return `${name}: right.`;
    case 'wrong':
        return `${name}: yours differs.`;
    case 'extra':
        return `${name}: yours has one; the program has none.`;
    default:
        return `${name}: yours has none; the program has one.`;
    }
}

// One statement's arithmetic: its cost times the count of each loop
// around it, outermost first, and what that adds where the analyser's
// figure for it is known (`figures`: a statement's first position -> its
// printed figure), such as "OP 4 (line 6) × n (LOOP n, line 2) = 4.00 *
// n^1".
export function rowArithmetic(row, figures = new Map()) {
    const loops = row.loops.map((loop) => ` × ${loop.count} (${loop.words}, line ${loop.line})`).join('');
    const figure = figures.get(row.from);
    const known = typeof figure === 'string' && figure !== NO_REPORT;
    return `${row.words} (line ${row.line})${loops}${known ? ` = ${figure}` : ''}`;
}

// The statements to point at for a term that differs, and why: its own
// power's where it has any; else (a term the program has none of) those
// of the nearest power that differs too, the term most likely given the
// wrong power; else those of the nearest power of all. Only a program
// with no statements known (`why` empty) has none to point at.
function pointAt(term, terms, rowsOf) {
    const name = termName(term.power);
    const own = rowsOf(term.power);
    if (own.length > 0) {
        const list = statementList(own);
        const each = own.length > 1 ? 'each ' : '';
        if (term.kind === 'extra')
            return { power: term.power, rows: own, text: `${capital(list)}, ${each}${inside(term.power)}, make ${name}, but what they add comes to 0.00: the program has no ${name} term.` };
        return { power: term.power, rows: own, text: `${capital(name)} comes from ${list}, ${each}${inside(term.power)}.` };
    }
    const nearest = (powers) => powers.filter((p) => rowsOf(p).length > 0)
        .sort((a, b) => Math.abs(a - term.power) - Math.abs(b - term.power) || b - a)[0];
    const differing = nearest(terms.filter((t) => t.kind !== 'right' && t.power !== term.power).map((t) => t.power));
    const power = differing ?? nearest([...new Set(rowsOf(null).map((row) => row.power))]);
    const none = term.power === 0
        ? 'No statement is outside every loop over n, so the program has no constant.'
        : `No statement is inside exactly ${term.power === 1 ? 'one loop' : `${term.power} loops`} over n, so the program has no ${name} term.`;
    if (power === undefined)
        return { power: null, rows: [], text: `${capital(name)}: the program's statements cannot be marked here.` };
    const rows = rowsOf(power);
    const where = `${capital(statementList(rows))} ${rows.length > 1 ? 'are each' : 'is'} ${inside(power)}: ${rows.length > 1 ? 'they make' : 'it makes'} ${termName(power)}.`;
    return {
        power,
        rows,
        text: differing === undefined ? `${none} ${where}` : `${none} Is your ${name} the program's ${termName(power)}, with the wrong power? ${where}`,
    };
}

// The steps of hints for judged terms (judgeTerms' result, or its terms)
// and a run's model.why: [] where every term is right or the line
// overflowed, else two or three steps {text, term, power, nodes}: `term` the
// power of the term the step is about (null for the first), `power` that
// of the statements pointed at, `nodes` their node ids.
//   1. which terms are right and which differ;
//   2. the statements that make the first term that differs;
//   3. one of them worked out (`figures` as for rowArithmetic), where
//      there are statements to point at.
export function hintSteps(judged, why, figures = new Map()) {
    const terms = Array.isArray(judged) ? judged : judged?.terms ?? [];
    const first = terms.find((t) => t.kind !== 'right');
    if (!first)
        return [];
    const rowsOf = (power) => (why ?? []).filter((group) => power === null || group.power === power).flatMap((group) => group.rows);
    const steps = [{ text: terms.map(verdict).join(' '), term: null, power: null, nodes: [] }];
    const pointed = pointAt(first, terms, rowsOf);
    steps.push({ text: pointed.text, term: first.power, power: pointed.power, nodes: pointed.rows.map((row) => row.node.id) });
    if (pointed.rows.length > 0) {
        const [row] = pointed.rows;
        const which = pointed.rows.length > 1 ? `One of the ${pointed.rows.length}: ` : '';
        const others = pointed.rows.length > 2 ? 'The others work' : 'The other works';
        const rest = pointed.rows.length > 1 ? ` ${others} out the same way, and the term is the sum of what they add.` : '';
        steps.push({ text: `${which}${rowArithmetic(row, figures)}.${rest}`, term: first.power, power: pointed.power, nodes: [row.node.id] });
    }
    return steps;
}
