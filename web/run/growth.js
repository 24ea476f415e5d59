// How the cost grows, in words, read off the printed terms: nothing here
// computes a cost.

// A printed term's coefficient in hundredths, exactly: "4.00" is 400n,
// "-2.50" is -250n; a coefficient shown as an implicit 1 is 100n. (Not for
// a term that overflowed.)
export function hundredths(term) {
    const m = /^(-?)(\d+)\.(\d\d)$/.exec(term.text.split(' * ')[0]);
    if (!m)
        return 100n;
    const magnitude = BigInt(m[2]) * 100n + BigInt(m[3]);
    return m[1] ? -magnitude : magnitude;
}

const abs = (v) => (v < 0n ? -v : v);

// The first whole n >= 1 from which the top term is strictly larger than
// each other term at every n on (it grows faster, so once larger it stays
// so), by the printed coefficients, exactly.
function firstWholeN(top, others) {
    const c = hundredths(top);
    const larger = (n) => others.every((t) => c * BigInt(n) ** BigInt(top.power) > abs(hundredths(t)) * BigInt(n) ** BigInt(t.power));
    // an estimate from below, then up to the first n where it holds
    const estimate = Math.max(1, ...others.map((t) => Math.floor((Math.abs(t.coef) / top.coef) ** (1 / (top.power - t.power)))));
    let n = Math.max(1, estimate - 1);
    while (!larger(n))
        n++;
    return n;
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
    const grows = `Grows like n^${top.power}`;
    if (top.coef < 0)
        return `${grows}, below zero: its leading term ${top.text} is negative.`;
    if (printed.length === 1)
        return `${grows}: it is one term, ${top.text}.`;
    const from = firstWholeN(top, printed.slice(1));
    return `${grows}: ${top.text} is the largest term from n = ${from.toLocaleString('en')} on (read off the printed terms, whose coefficients have two decimals).`;
}
