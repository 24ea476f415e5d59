// A learner's answer to "what does this program cost?", read as arithmetic
// in n (`n^2 + 4n + 6`, `n(n+4) + 6`, `n·n + 4×n + 6`, `1/2 n`, `2(n^2)`),
// expanded into a polynomial with exact rational coefficients, each
// rounded to hundredths, and judged term by term against the analyser's
// printed line. Only the answer is read here; the costs are the
// analyser's.
import { COMPLEXITY_LEAD, complexityTerms, powerName } from './report.js';

// The longest answer read: the analyser's longest line (twenty terms,
// each a coefficient of up to 39 digits and its power) fits in it.
export const MAX_LENGTH = 2000;
// The most numbers and n's in one answer.
export const MAX_FACTORS = 300;
// The deepest parentheses.
export const MAX_NESTING = 40;
// The highest power of n: the analyser prints powers up to n^19.
export const MAX_POWER = 19;
// The largest exponent applied, checked before anything is multiplied out.
export const MAX_EXPONENT = 64;
// The most digits in one number (a cost the analyser prints has at most
// 39 before its point and 2 after).
export const MAX_DIGITS = 60;
// The most bits in a numerator or denominator while the answer is worked
// out (the largest printed cost in hundredths needs 135).
export const MAX_BITS = 1024;

const SUPERSCRIPT_DIGITS = '⁰¹²³⁴⁵⁶⁷⁸⁹';
// the line's lead, in any case and with any white space
const LEAD = new RegExp(`^\\s*${COMPLEXITY_LEAD.match(/\w+|[^\w\s]/g).map((part) => part.replace(/\W/g, '\\$&')).join('\\s*')}`, 'i');
const MINUS = new Set(['-', '−']);
const TIMES = new Set(['*', '×', '·', '⋅']);
const DIVIDE = new Set(['/', '÷']);
const BIG_O = new Set(['O', 'o', 'Θ', 'θ', 'Ω', 'ω']);
const isSuperscript = (c) => c.length === 1 && SUPERSCRIPT_DIGITS.includes(c);
const isDigit = (c) => c >= '0' && c <= '9';
const isLetter = (c) => /^\p{L}$/u.test(c);
const isSpace = (c) => /^\s$/u.test(c);
const SUCH_AS = 'such as n^2 + 4n + 6';
// 2000 as "2,000"
const thousands = (value) => String(value).replace(/\B(?=(\d{3})+$)/g, ',');

// What stops the reading: where, and why.
class Unread {
    constructor(at, why) {
        this.at = at;
        this.why = why;
    }
}

// --- polynomials with exact rational coefficients ---

const abs = (x) => (x < 0n ? -x : x);
function gcd(a, b) {
    a = abs(a);
    b = abs(b);
    while (b !== 0n)
        [a, b] = [b, a % b];
    return a;
}
const bits = (x) => (x === 0n ? 0 : abs(x).toString(16).length * 4);
const BITS_LIMIT = 1n << BigInt(MAX_BITS);
const tooLarge = (x) => abs(x) >= BITS_LIMIT;

// A polynomial: {coefs, den}, the coefficient of n^k being coefs[k] / den,
// with den > 0 and no factor common to den and every coefficient; coefs
// ends at the highest power other than 0 (empty for 0 itself).
function polynomial(coefs, den = 1n) {
    let top = coefs.length;
    while (top > 0 && coefs[top - 1] === 0n)
        top--;
    const kept = coefs.slice(0, top);
    if (den < 0n)
        return polynomial(kept.map((c) => -c), -den);
    let g = den;
    for (let k = 0; k < kept.length && g !== 1n; k++)
        g = gcd(g, kept[k]);
    return g === 1n ? { coefs: kept, den } : { coefs: kept.map((c) => c / g), den: den / g };
}
const constant = (num, den = 1n) => polynomial([num], den);
const N = polynomial([0n, 1n]);
// The highest power with a coefficient other than 0; -1 for 0 itself.
const degree = (p) => p.coefs.length - 1;
const constantOf = (p) => p.coefs[0] ?? 0n;

// The polynomial within MAX_BITS, else refused at `at`.
function bounded(p, at) {
    if (tooLarge(p.den) || p.coefs.some(tooLarge))
        throw new Unread(at, 'A number in this answer grows far larger than any cost the analyser prints.');
    return p;
}

// a + b; `at` is where b starts.
function add(a, b, at) {
    const sum = [];
    for (let k = 0; k < Math.max(a.coefs.length, b.coefs.length); k++)
        sum.push((a.coefs[k] ?? 0n) * b.den + (b.coefs[k] ?? 0n) * a.den);
    return bounded(polynomial(sum, a.den * b.den), at);
}
const negate = (p) => ({ coefs: p.coefs.map((c) => -c), den: p.den });

// a × b; `at` is where b starts, for a product past MAX_POWER.
function multiply(a, b, at) {
    const da = degree(a);
    const db = degree(b);
    if (da < 0 || db < 0)
        return constant(0n);
    if (da + db > MAX_POWER)
        throw new Unread(at, tooHigh(da + db));
    const product = Array.from({ length: da + db + 1 }, () => 0n);
    for (let i = 0; i <= da; i++) {
        for (let j = 0; j <= db; j++)
            product[i + j] += a.coefs[i] * b.coefs[j];
    }
    return bounded(polynomial(product, a.den * b.den), at);
}

const tooHigh = (power) => `That makes ${powerName(power)}: the analyser prints powers up to ${powerName(MAX_POWER)}, so no program's cost has one this high.`;

// base^exponent, refused before it is multiplied out where the result
// would pass MAX_POWER or MAX_BITS.
function power(base, exponent, at) {
    if (exponent > MAX_EXPONENT)
        throw new Unread(at, `A power of ${exponent} is more than this reader takes (${MAX_EXPONENT} at most).`);
    const d = degree(base);
    if (d > 0 && d * exponent > MAX_POWER)
        throw new Unread(at, tooHigh(d * exponent));
    if (d <= 0) {
        if (Math.max(bits(constantOf(base)), bits(base.den)) * exponent > MAX_BITS)
            throw new Unread(at, 'A number in this answer grows far larger than any cost the analyser prints.');
    }
    // by squaring: base^(2k) = (base^k)^2
    let result = constant(1n);
    let square = base;
    for (let k = exponent; k > 0; k >>= 1) {
        if (k & 1)
            result = multiply(result, square, at);
        if (k > 1)
            square = multiply(square, square, at);
    }
    return result;
}

// --- the reader: one function a rule ---

function reader(text) {
    let at = 0;
    let factors = 0;
    let depth = 0;

    const peek = () => text[at] ?? '';
    const skipSpace = () => {
        while (at < text.length && isSpace(text[at]))
            at++;
    };
    // the character at `where` as a reader sees it (one code point)
    const charAt = (where) => String.fromCodePoint(text.codePointAt(where));
    const unexpected = (where) => {
        if (where >= text.length) {
            const last = Array.from(text.slice(0, where).trimEnd()).pop();
            return new Unread(where, last === undefined
                ? `The answer is empty: write the cost as a polynomial in n, ${SUCH_AS}.`
                : `The answer stops after “${last}”: something is missing after it.`);
        }
        const c = charAt(where);
        if (c === ')')
            return new Unread(where, 'This “)” closes no “(”.');
        if (c === ',')
            return new Unread(where, 'Reading stopped at “,”: write a decimal with a point (1.5) and a number without separators (1000).');
        if (c === '^' || c === '*' || TIMES.has(c) || DIVIDE.has(c))
            return new Unread(where, `Reading stopped at “${c}”: there is nothing before it to work on.`);
        return new Unread(where, `Reading stopped at “${c}”: it is not part of a polynomial in n.`);
    };

    // answer = [ lead ] sum end      (lead: the line's, in any case)
    function answer() {
        const lead = LEAD.exec(text);
        if (lead)
            at = lead[0].length;
        skipSpace();
        if (at >= text.length)
            throw new Unread(at, `The answer is empty: write the cost as a polynomial in n, ${SUCH_AS}.`);
        const p = sum();
        skipSpace();
        if (at < text.length)
            throw unexpected(at);
        return p;
    }

    // sum = product { ("+" | "-" | "−") product }
    function sum() {
        let total = product();
        for (;;) {
            skipSpace();
            const c = peek();
            if (c === '+') {
                at++;
                const from = at;
                total = add(total, product(), from);
            } else if (MINUS.has(c)) {
                at++;
                const from = at;
                total = add(total, negate(product()), from);
            } else {
                return total;
            }
        }
    }

    // product = signed { ("*" | "×" | "·" | "⋅") signed | ("/" | "÷") signed
    //                  | juxtaposed }
    function product() {
        let value = signed();
        for (;;) {
            skipSpace();
            const c = peek();
            const from = at;
            if (TIMES.has(c) && text[at + 1] !== '*') {
                at++;
                skipSpace();
                const right = at;
                value = multiply(value, signed(), right);
            } else if (DIVIDE.has(c)) {
                at++;
                skipSpace();
                const right = at;
                const divisor = signed();
                if (degree(divisor) > 0)
                    throw new Unread(right, 'Dividing by n (or by anything with n in it) does not give a polynomial in n.');
                if (degree(divisor) < 0)
                    throw new Unread(right, 'This divides by zero.');
                value = multiply(value, constant(divisor.den, constantOf(divisor)), right);
            } else if (c === 'n' || c === '(' || isLetter(c)) {
                value = multiply(value, juxtaposed(), from);
            } else if (c === '^' || text.startsWith('**', at)) {
                throw new Unread(at, 'A power of a power: put the first in parentheses, as in (n^2)^3.');
            } else if (isDigit(c) || c === '.') {
                throw new Unread(at, 'A number right after another factor: write * between them (2 * 3), or put the number first (2n).');
            } else {
                return value;
            }
        }
    }

    // juxtaposed = power, starting with n or "(" (4n, n(n + 4), 2(n^2));
    // one that starts with another letter is refused by atom, and one that
    // starts with a digit by product
    function juxtaposed() {
        return powerOf();
    }

    // signed = { "-" | "−" | "+" } power
    function signed() {
        let negative = false;
        for (skipSpace(); MINUS.has(peek()) || peek() === '+'; skipSpace())
            negative = MINUS.has(text[at++]) !== negative;
        const value = powerOf();
        return negative ? negate(value) : value;
    }

    // power = atom [ ("^" | "**") exponent | superscript digits ]
    function powerOf() {
        const base = atom();
        const save = at;
        skipSpace();
        if (peek() === '^' || text.startsWith('**', at)) {
            at += peek() === '^' ? 1 : 2;
            skipSpace();
            const from = at;
            return power(base, exponent(), from);
        }
        if (isSuperscript(peek())) {
            const from = at;
            let digits = '';
            while (isSuperscript(peek())) {
                digits += SUPERSCRIPT_DIGITS.indexOf(peek());
                at++;
            }
            return power(base, wholeNumber(digits, from), from);
        }
        if (peek() === '⁻')
            throw new Unread(at, 'A power is a whole number from 0 up: anything else is not a polynomial in n.');
        at = save;
        return base;
    }

    // exponent = digits | "(" digits ")"
    function exponent() {
        const from = at;
        const parenthesised = peek() === '(';
        if (parenthesised) {
            at++;
            skipSpace();
        }
        if (MINUS.has(peek()))
            throw new Unread(from, 'A power is a whole number from 0 up: n to a power below zero is not a polynomial in n.');
        if (isLetter(peek()))
            throw new Unread(from, 'A power is a whole number: n (or a letter) in a power is not a polynomial in n.');
        let digits = '';
        while (isDigit(peek()))
            digits += text[at++];
        if (digits === '')
            throw at >= text.length ? unexpected(at) : notWhole(from);
        if (peek() === '.')
            throw notWhole(from);
        if (parenthesised) {
            skipSpace();
            if (peek() !== ')')
                throw at >= text.length ? new Unread(at, `The “(” at character ${from + 1} is not closed: a “)” is missing.`) : notWhole(from);
            at++;
        }
        return wholeNumber(digits, from);
    }
    const notWhole = (from) => new Unread(from, 'A power is a whole number (such as n^2): anything else is not a polynomial in n.');
    const wholeNumber = (digits, from) => {
        const value = digits.replace(/^0+(?=.)/, '');
        if (value.length > String(MAX_EXPONENT).length)
            throw new Unread(from, `A power of ${value.length > 12 ? 'that many digits' : value} is more than this reader takes (${MAX_EXPONENT} at most).`);
        return Number(value);
    };

    // atom = number | "n" | "(" sum ")"
    function atom() {
        skipSpace();
        const from = at;
        const c = peek();
        if (++factors > MAX_FACTORS)
            throw new Unread(from, `This answer has more than ${MAX_FACTORS} numbers and n's: no program's cost needs that many.`);
        if (c === '(') {
            if (++depth > MAX_NESTING)
                throw new Unread(from, `Parentheses more than ${MAX_NESTING} deep are more than this reader takes.`);
            at++;
            skipSpace();
            if (peek() === ')')
                throw new Unread(at, 'Nothing between “(” and “)”.');
            const inside = sum();
            skipSpace();
            if (peek() !== ')') {
                if (at >= text.length)
                    throw new Unread(at, `The “(” at character ${from + 1} is not closed: a “)” is missing.`);
                throw unexpected(at);
            }
            at++;
            depth--;
            return inside;
        }
        if (isDigit(c) || c === '.')
            return number();
        if (isLetter(c))
            return letters();
        throw unexpected(from);
    }

    // number = digits [ "." [ digits ] ] | "." digits
    function number() {
        const from = at;
        let whole = '';
        while (isDigit(peek()))
            whole += text[at++];
        let fractionDigits = '';
        if (peek() === '.') {
            at++;
            while (isDigit(peek()))
                fractionDigits += text[at++];
        }
        if (whole === '' && fractionDigits === '')
            throw new Unread(from, 'Reading stopped at “.”: a point needs a digit next to it (.5 or 2.).');
        if (peek() === '.')
            throw new Unread(at, 'A number has one point at most.');
        if (whole.length + fractionDigits.length > MAX_DIGITS)
            throw new Unread(from, `A number of more than ${MAX_DIGITS} digits is longer than any cost the analyser prints.`);
        return constant(BigInt(`${whole}${fractionDigits}` || '0'), 10n ** BigInt(fractionDigits.length));
    }

    // "n", or a word that is not n
    function letters() {
        const from = at;
        let word = '';
        while (at < text.length && isLetter(charAt(at))) {
            const c = charAt(at);
            word += c;
            at += c.length;
        }
        if (word === 'n')
            return N;
        let after = from + word.length;
        while (after < text.length && isSpace(text[after]))
            after++;
        if ((BIG_O.has(word) && text[after] === '(') || word === 'O')
            throw new Unread(from, 'Big-O drops the constants; this exercise asks for the exact cost, every term with its coefficient (such as n^2 + 4n + 6).');
        if (word === 'N')
            throw new Unread(from, '“N” is not n: n is written lower case.');
        if (/^n+$/.test(word))
            throw new Unread(from, `“${word}” is not n: write n*n or n^2 for n times n.`);
        if (/^x/i.test(word))
            throw new Unread(from, `“${word}” is not n: the cost is a polynomial in n alone. To multiply, write * or ×.`);
        throw new Unread(from, `“${word}” is not n: the cost is a polynomial in n alone, with no other letters or words.`);
    }

    return answer();
}

// Hundredths of num / den (den > 0), a half rounded away from zero: 1/8
// is 13n.
function hundredthsOf(num, den) {
    const magnitude = (2n * 100n * abs(num) + den) / (2n * den);
    return num < 0n ? -magnitude : magnitude;
}

// The answer's terms: {terms: Map power -> coefficient in hundredths, the
// terms that round to 0 left out}, or {error: {at, why}}, `at` the index
// in `text` where reading stopped.
export function readAnswer(text) {
    const written = typeof text === 'string' ? text : '';
    if (written.length > MAX_LENGTH)
        return { error: { at: MAX_LENGTH, why: `An answer of more than ${thousands(MAX_LENGTH)} characters is longer than any cost the analyser prints.` } };
    let read;
    try {
        read = reader(written);
    } catch (e) {
        if (e instanceof Unread)
            return { error: { at: e.at, why: e.why } };
        throw e;
    }
    const terms = new Map();
    for (let k = read.coefs.length - 1; k >= 0; k--) {
        const value = hundredthsOf(read.coefs[k], read.den);
        if (value !== 0n)
            terms.set(k, value);
    }
    return { terms };
}

// The printed line's terms in the same form (its "0.00" terms left out),
// or null where it overflowed (inf, -inf or nan).
export function printedTerms(line) {
    const terms = new Map();
    for (const term of complexityTerms(line)) {
        if (term.hundredths === null)
            return null;
        if (term.hundredths !== 0n)
            terms.set(term.power, (terms.get(term.power) ?? 0n) + term.hundredths);
    }
    return terms;
}

// The answer's terms (readAnswer's `terms`, or printedTerms' for a
// program's line) against the printed line: {overflowed: true} where
// either overflowed (`given` null), else {terms: [{power, printed: the
// printed term or null, given: the answer's hundredths or null, kind:
// 'right' | 'missing' | 'extra' | 'wrong'}]}, each power of either,
// highest first.
export function judgeTerms(given, printedLine) {
    const printed = printedTerms(printedLine);
    if (printed === null || !(given instanceof Map))
        return { overflowed: true };
    const texts = new Map(complexityTerms(printedLine).map((term) => [term.power, term.text]));
    const powers = [...new Set([...given.keys(), ...printed.keys()])].sort((a, b) => b - a);
    return {
        terms: powers.map((power) => {
            const mine = given.get(power) ?? null;
            const theirs = printed.get(power) ?? null;
            const kind = mine === theirs ? 'right' : mine === null ? 'missing' : theirs === null ? 'extra' : 'wrong';
            return { power, printed: theirs === null ? null : texts.get(power), given: mine, kind };
        }),
    };
}
