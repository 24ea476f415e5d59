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

// An element's size ({width, height}), kept up to date by a
// ResizeObserver, so that drawing into it, or moving what it shows, does
// not make the browser lay the page out at once to tell it.
const sizes = new WeakMap();
const resizes = new ResizeObserver((entries) => {
    for (const entry of entries)
        sizes.set(entry.target, { width: entry.contentRect.width, height: entry.contentRect.height });
});

function watched(element, first) {
    if (!sizes.has(element)) {
        sizes.set(element, first(element));
        resizes.observe(element);
    }
    return sizes.get(element);
}

export const knownWidth = (element) => watched(element, (e) => ({ width: e.clientWidth, height: e.clientHeight })).width;

// The size of an element with no border or padding (a drawing's svg),
// whose box is its content.
export const knownSize = (element) => watched(element, (e) => {
    const { width, height } = e.getBoundingClientRect();
    return { width, height };
});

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
