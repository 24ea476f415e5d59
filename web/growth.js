// How the cost grows, in words, read off the printed terms: nothing here
// computes a cost.

// n for a sentence: three significant digits, with thousands marked.
export function formatN(n) {
    return Number(n.toPrecision(3)).toLocaleString('en', { maximumFractionDigits: 2 });
}

// The shape of the growth (terms: complexityTerms', highest power first):
// the highest power with a term, and from which n on that term is larger
// than each other term, by the printed coefficients.
export function growthText(terms) {
    const printed = terms.filter((t) => Number.isFinite(t.coef) && t.coef !== 0);
    const top = printed[0];
    if (!top || top.power === 0)
        return 'Does not grow with n: the cost is a constant.';
    const grows = `Grows like n^${top.power}`;
    if (top.coef < 0)
        return `${grows}, below zero: its leading term ${top.text} is negative.`;
    if (printed.length === 1)
        return `${grows}: it is one term, ${top.text}.`;
    // the leading term is the larger from (|c_j| / c_k)^(1 / (k - j)) on
    const from = Math.max(1, ...printed.slice(1).map((t) => (Math.abs(t.coef) / top.coef) ** (1 / (top.power - t.power))));
    const at = from <= 1 ? 'from n = 1 on' : `from n = ${formatN(from)} on`;
    return `${grows}: ${top.text} is the largest term ${at} (read off the printed terms, whose coefficients have two decimals).`;
}
