// How the cost grows, in words, read off the printed terms: nothing here
// computes a cost.
import { powerName } from './report.js';

const abs = (v) => (v < 0n ? -v : v);

// The largest whole r with r^k <= v (v >= 0, k >= 1), exactly: a binary
// search over the bits of v, so at most as many steps as v has bits.
function integerRoot(v, k) {
    let low = 0n;
    let high = 1n << BigInt(Math.ceil(v.toString(2).length / k));
    // r^k <= v < high^k
    while (high - low > 1n) {
        const mid = (low + high) >> 1n;
        if (mid ** BigInt(k) <= v)
            low = mid;
        else
            high = mid;
    }
    return low;
}

// The first whole n >= 1 from which the top term is strictly larger than
// each other term at every n on, by the printed coefficients, exactly:
// c * n^d > a holds from the n whose d-th power first passes a / c (whole
// powers pass a / c exactly where they pass its floor), and stays true
// since the top term grows faster.
function firstWholeN(top, others) {
    const c = top.hundredths;
    let from = 1n;
    for (const t of others) {
        const beyond = integerRoot(abs(t.hundredths) / c, top.power - t.power) + 1n;
        if (beyond > from)
            from = beyond;
    }
    return from;
}

// The shape of the growth (terms: complexityTerms', highest power first):
// the highest power with a term, and from which whole n on that term is
// the largest, by the printed coefficients. A term that overflowed single
// precision (inf, -inf, nan) leaves no growth to read off.
export function growthText(terms) {
    const overflowed = terms.filter((t) => !Number.isFinite(t.coef));
    if (overflowed.length > 0)
        return `The cost overflowed single precision (${overflowed.map((t) => t.text).join(', ')}): how it grows with n cannot be read off the printed terms.`;
    const printed = terms.filter((t) => t.coef !== 0);
    const top = printed[0];
    if (!top || top.power === 0)
        return 'Does not grow with n: the cost is a constant.';
    const grows = `Grows like ${powerName(top.power)}`;
    if (top.coef < 0)
        return `${grows}, below zero: its leading term ${top.text} is negative.`;
    if (printed.length === 1)
        return `${grows}: it is one term, ${top.text}.`;
    const from = firstWholeN(top, printed.slice(1));
    return `${grows}: ${top.text} is the largest term from n = ${from.toLocaleString('en')} on (read off the printed terms, whose coefficients have two decimals).`;
}
