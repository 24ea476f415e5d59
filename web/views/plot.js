// The cost polynomial against n from 1 to 10^6 on log-log axes: the total
// and each term, so that one sees where the leading term takes over.
import { noteElement, svgElement } from './dom.js';
import { N_DECADES, SAMPLES, plotSeries, readOutAt } from '../run/plotdata.js';

const WIDTH = 560;
const HEIGHT = 300;
const LEFT = 64;
const RIGHT = 16;
const TOP = 14;
const BOTTOM = 44;
const MAX_Y_TICKS = 8;
// The labels are drawn at least this large on the screen, however narrow
// the plot is: their size in the drawing's units grows as it shrinks.
const MIN_LABEL_PX = 11;
const LABEL_PX = 12;

// "10" with the exponent raised.
function powerOfTen(attributes, exponent) {
    const text = svgElement('text', attributes, '10');
    text.append(svgElement('tspan', { dy: -6, 'font-size': '0.75em' }, String(exponent)));
    return text;
}

// The read-out: hovering the plot, or the arrow keys with the plot focused,
// say the whole n nearest there and each printed term's value at it (and
// the total), with a line at that n.
const READ_STEP = 5;  // samples an arrow key moves: a quarter of a decade
function readOut(container, svg, terms, x) {
    const line = svgElement('line', { x1: 0, x2: 0, y1: TOP, y2: HEIGHT - BOTTOM, class: 'plot-cursor', visibility: 'hidden' });
    svg.append(line);
    const said = document.createElement('p');
    said.className = 'plot-readout';
    said.setAttribute('aria-live', 'polite');
    said.textContent = 'Hover the plot, or focus it and use the arrow keys, to read each term at an n.';
    container.append(said);
    svg.setAttribute('tabindex', '0');
    svg.setAttribute('aria-describedby', 'plot-readout');
    said.id = 'plot-readout';
    let sample = null;
    const show = (i) => {
        sample = Math.max(0, Math.min(SAMPLES - 1, i));
        const read = readOutAt(terms, sample);
        line.setAttribute('x1', x(read.decade));
        line.setAttribute('x2', x(read.decade));
        line.setAttribute('visibility', 'visible');
        said.textContent = read.text;
    };
    svg.addEventListener('pointermove', (event) => {
        const box = svg.getBoundingClientRect();
        const at = ((event.clientX - box.left) / box.width) * WIDTH;
        show(Math.round(((at - LEFT) / (WIDTH - LEFT - RIGHT)) * (SAMPLES - 1)));
    });
    svg.addEventListener('keydown', (event) => {
        const moves = { ArrowRight: READ_STEP, ArrowUp: READ_STEP, ArrowLeft: -READ_STEP, ArrowDown: -READ_STEP, Home: -SAMPLES, End: SAMPLES };
        if (!(event.key in moves))
            return;
        event.preventDefault();
        show((sample ?? 0) + moves[event.key]);
    });
}

function pathOf(points, x, y) {
    let d = '';
    let pen = 'M';
    for (const [px, py] of points) {
        if (py === null || !Number.isFinite(py)) {
            pen = 'M';
            continue;
        }
        d += `${pen}${x(px).toFixed(1)},${y(py).toFixed(1)} `;
        pen = 'L';
    }
    return d.trim();
}

// Draws the plot into the container, which is `width` pixels wide, each
// term in its colour (`colours`: power -> its colour's number).
export function drawPlot(container, terms, colours, width) {
    container.replaceChildren();
    const { total, series } = plotSeries(terms);
    const ys = [...total, ...series.flatMap((s) => s.points)].map((p) => p[1]).filter((v) => v !== null && Number.isFinite(v));
    if (ys.length === 0) {
        container.append(noteElement('Nothing to plot: the cost has no finite term above zero.'));
        return;
    }
    let low = Math.floor(Math.min(...ys));
    let high = Math.ceil(Math.max(...ys));
    if (high === low)
        high = low + 1;
    const x = (v) => LEFT + (v / N_DECADES) * (WIDTH - LEFT - RIGHT);
    const y = (v) => TOP + ((high - v) / (high - low)) * (HEIGHT - TOP - BOTTOM);
    const svg = svgElement('svg', { viewBox: `0 0 ${WIDTH} ${HEIGHT}`, role: 'img', 'aria-labelledby': 'plot-title' });
    const scale = Math.min(1, (width || WIDTH) / WIDTH);
    svg.style.fontSize = `${Math.max(LABEL_PX, MIN_LABEL_PX / scale).toFixed(1)}px`;
    svg.append(svgElement('title', { id: 'plot-title' }, 'Cost against n, both on logarithmic scales, the total and each term'));
    const axes = svgElement('g', { class: 'plot-axes' });
    for (let d = 0; d <= N_DECADES; d++) {
        axes.append(svgElement('line', { x1: x(d), x2: x(d), y1: TOP, y2: HEIGHT - BOTTOM, class: 'plot-grid' }));
        axes.append(powerOfTen({ x: x(d), y: HEIGHT - BOTTOM + 18, 'text-anchor': 'middle' }, d));
    }
    const step = Math.max(1, Math.ceil((high - low) / MAX_Y_TICKS));
    for (let d = low; d <= high; d += step) {
        axes.append(svgElement('line', { x1: LEFT, x2: WIDTH - RIGHT, y1: y(d), y2: y(d), class: 'plot-grid' }));
        axes.append(powerOfTen({ x: LEFT - 6, y: y(d) + 4, 'text-anchor': 'end' }, d));
    }
    axes.append(svgElement('text', { x: (LEFT + WIDTH - RIGHT) / 2, y: HEIGHT - 6, 'text-anchor': 'middle', class: 'plot-label' }, 'n'));
    axes.append(svgElement('text', { x: 14, y: (TOP + HEIGHT - BOTTOM) / 2, 'text-anchor': 'middle', class: 'plot-label',
        transform: `rotate(-90 14 ${(TOP + HEIGHT - BOTTOM) / 2})` }, 'cost'));
    svg.append(axes);
    // the total first, wide and pale, so that a term that lies on it (the
    // leading one, as n grows) stays visible on top
    svg.append(svgElement('path', { d: pathOf(total, x, y), class: 'plot-total' }));
    for (const s of series)
        svg.append(svgElement('path', { d: pathOf(s.points, x, y), class: `plot-term${s.negative ? ' plot-negative' : ''}`, 'data-term': colours.get(s.power), 'data-power': s.power }));
    container.append(svg);
    readOut(container, svg, terms, x);
    container.append(noteElement('Both axes are logarithmic: each grid line stands for ten times the one before.'));
    const legend = document.createElement('ul');
    legend.className = 'plot-legend';
    const entry = (className, text, power = null) => {
        const item = document.createElement('li');
        const swatch = document.createElement('span');
        swatch.className = `swatch ${className}`;
        if (power !== null) {
            item.dataset.term = String(colours.get(power));
            item.dataset.power = String(power);
            item.dataset.termHover = '';
        }
        swatch.setAttribute('aria-hidden', 'true');
        item.append(swatch, document.createTextNode(text));
        legend.append(item);
    };
    entry('plot-total', 'total');
    for (const s of series)
        entry(`plot-term${s.negative ? ' plot-negative' : ''}`, s.negative ? `${s.name} (below zero: its size)` : s.name, s.power);
    container.append(legend);
}
