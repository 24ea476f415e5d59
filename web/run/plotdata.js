// What the plot shows of the printed terms, without drawing it: each term
// and the total at n from 1 to 10^N_DECADES, and the read-out at a whole n.
// The figures are the printed coefficients times powers of n, in double
// precision.
export const N_DECADES = 6;
export const SAMPLES = 121;

// The series to draw: the total and each term, as log10 of their size at
// log10 n from 0 to N_DECADES. A term below zero is drawn by its size,
// dashed; where the total is not above zero it is left out.
export function plotSeries(terms) {
    const usable = terms.filter((t) => Number.isFinite(t.coef) && t.coef !== 0);
    const at = (i) => (i * N_DECADES) / (SAMPLES - 1);
    const series = usable.map((t) => ({
        name: t.text,
        power: t.power,
        negative: t.coef < 0,
        points: Array.from({ length: SAMPLES }, (_, i) => [at(i), Math.log10(Math.abs(t.coef)) + t.power * at(i)]),
    }));
    const total = Array.from({ length: SAMPLES }, (_, i) => {
        const n = 10 ** at(i);
        const sum = usable.reduce((s, t) => s + t.coef * n ** t.power, 0);
        return [at(i), sum > 0 && Number.isFinite(sum) ? Math.log10(sum) : null];
    });
    return { total, series, skipped: terms.length - usable.length };
}

// The read-out at a sample (0 to SAMPLES - 1): the whole n nearest to it,
// the decade it lies at, and each printed term's value there with the
// total, in words.
export function readOutAt(terms, sample) {
    const printed = terms.filter((t) => Number.isFinite(t.coef));
    const n = Math.round(10 ** ((sample * N_DECADES) / (SAMPLES - 1)));
    const values = printed.map((t) => [t.text, t.coef * n ** t.power]);
    const total = values.reduce((sum, [, v]) => sum + v, 0);
    return {
        n,
        decade: Math.log10(n),
        text: `n = ${n.toLocaleString('en')}: ${values.map(([name, v]) => `${name} = ${formatValue(v)}`).join('; ')}; total ${formatValue(total)}.`,
    };
}

// A value for the read-out: three significant digits, powers of ten past
// a million.
function formatValue(v) {
    return Math.abs(v) >= 1e6 ? v.toExponential(2) : Number(v.toPrecision(3)).toLocaleString('en', { maximumFractionDigits: 3 });
}
