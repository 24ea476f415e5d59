// Building the page's elements through the DOM: every text goes in as text,
// never markup.
import { tourTarget } from '../store/tour.js';
import { answersHidden } from '../store/derive.js';

const SVG_NS = 'http://www.w3.org/2000/svg';

export function svgElement(name, attributes = {}, text = null) {
    const element = document.createElementNS(SVG_NS, name);
    for (const [key, value] of Object.entries(attributes))
        element.setAttribute(key, String(value));
    if (text !== null)
        element.textContent = text;
    return element;
}

// A paragraph of the page's own, said in a quieter voice.
export function noteElement(text) {
    const note = document.createElement('p');
    note.className = 'note';
    note.textContent = text;
    return note;
}

// An element's width, kept up to date by a ResizeObserver, so that drawing
// into it does not make the browser lay the page out at once to tell it.
const widths = new WeakMap();
const resizes = new ResizeObserver((entries) => {
    for (const entry of entries)
        widths.set(entry.target, entry.contentRect.width);
});

export function knownWidth(element) {
    if (!widths.has(element)) {
        widths.set(element, element.clientWidth);
        resizes.observe(element);
    }
    return widths.get(element);
}

// A view that keeps the last program that parsed while the text does not
// parse: data-stale on its element and a note over it, which takes no
// room of its own, so that nothing moves.
const STALE_NOTE = 'showing the last program that parsed';

export function setStale(element, stale, why = STALE_NOTE) {
    const note = element.querySelector(':scope > .stale-note');
    if (stale) {
        element.dataset.stale = '';
        const text = `Stale: ${why}.`;
        if (note) {
            note.textContent = text;
        } else {
            const made = noteElement(text);
            made.classList.add('stale-note');
            element.prepend(made);
        }
    } else {
        delete element.dataset.stale;
        note?.remove();
    }
}

// Calls `work` in a task after the next frame is painted: what a view
// shows of a run that is not seen first (below the report) waits so that
// the report is painted at once.
export function afterPaint(work) {
    requestAnimationFrame(() => setTimeout(work, 0));
}

// A view's element that a lesson of the tour can point at, by its name:
// marked data-tour-target while the lesson open points at it, and
// scrolled into view once the lesson's answers show (while the learner
// predicts, the lesson's question stays in view), again as each run of it
// is drawn, which moves what is below it.
export function pointedByTour(element, name, store) {
    store.subscribe((state) => [tourTarget(state) === name, state.tour.open, state.runState === 'done', answersHidden(state)], ([pointed, , , hidden]) => {
        if (!pointed) {
            delete element.dataset.tourTarget;
            return;
        }
        element.dataset.tourTarget = name;
        if (!hidden)
            afterPaint(() => element.dataset.tourTarget === name && element.scrollIntoView({ block: 'nearest' }));
    });
}
