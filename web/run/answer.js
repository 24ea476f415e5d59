// A learner's answer to "what does this program cost?", read as a person
// writes a polynomial in n (`n^2 + 4n + 6`, `4*n + n^2 + 6`, `n² + 4·n +
// 6`, `1.5n`, any order, a term of 0 left out), and judged term by term
// against the analyser's printed line. Only the answer is read here; the
// costs are the analyser's.
import { complexityTerms } from './report.js';

const SUPERSCRIPTS = '⁰¹²³⁴⁵⁶⁷⁸⁹';
const LEAD = /^\s*(time\s+complexity\s*:)?/i;
// a term: a coefficient, n, or both, n with an optional power
const TERM = /^(\d+(?:\.\d*)?|\.\d+)?(n(?:\^(\d+))?)?$/;

// A decimal in hundredths, its halves rounded away from zero: "1.5" is
// 150n, "0.125" is 13n.
function decimalHundredths(text) {
    const [whole, fraction = ''] = text.split('.');
    const digits = `${fraction}000`;
    let value = BigInt(whole || '0') * 100n + BigInt(digits.slice(0, 2));
    if (digits[2] >= '5')
        value += 1n;
    return value;
}

// The answer's terms, Map power -> coefficient in hundredths (terms of the
// same power added, those of 0 left out), or null where it cannot be read
// as a polynomial in n.
export function readAnswer(text) {
    let written = text.replace(LEAD, '').replace(/\*\*/g, '^').replace(/[\s·×*]/g, '').replace(/−/g, '-')
        .replace(/[⁰¹²³⁴⁵⁶⁷⁸⁹]+/g, (digits) => `^${[...digits].map((d) => SUPERSCRIPTS.indexOf(d)).join('')}`);
    if (written === '')
        return null;
    if (!/^[+-]/.test(written))
        written = `+${written}`;
    const terms = new Map();
    for (const [, sign, body] of written.matchAll(/([+-])([^+-]*)/g)) {
        const m = TERM.exec(body);
        if (!m || body === '')
            return null;
        const [, coefficient, hasN, power] = m;
        if (coefficient === undefined && hasN === undefined)
            return null;
        const value = (coefficient === undefined ? 100n : decimalHundredths(coefficient)) * (sign === '-' ? -1n : 1n);
        const p = hasN === undefined ? 0 : power === undefined ? 1 : Number(power);
        terms.set(p, (terms.get(p) ?? 0n) + value);
    }
    for (const [p, value] of terms) {
        if (value === 0n)
            terms.delete(p);
    }
    return terms;
}

// The printed line's terms in the same form (its "0.00" has none), or
// null where it overflowed.
export function printedTerms(line) {
    const terms = new Map();
    for (const term of complexityTerms(line)) {
        if (!Number.isFinite(term.coef))
            return null;
        const value = term.hundredths;
        if (value !== 0n)
            terms.set(term.power, value);
    }
    return terms;
}

// Each power of either, highest first: {power, printed: the printed term
// or null, given: the answer's coefficient in hundredths or null, right}.
export function judgeTerms(given, printedLine) {
    const printed = printedTerms(printedLine);
    const texts = new Map(complexityTerms(printedLine).map((term) => [term.power, term.text]));
    const powers = [...new Set([...given.keys(), ...printed.keys()])].sort((a, b) => b - a);
    return powers.map((power) => ({
        power,
        printed: printed.has(power) ? texts.get(power) : null,
        given: given.get(power) ?? null,
        right: given.get(power) === printed.get(power),
    }));
}
