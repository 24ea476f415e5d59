// The cost as n grows: the growth in words and the plot of the terms of
// the program that the views keep, drawn after the report is painted;
// hidden while an exercise asks for the cost. A term's entry in the legend
// under the mouse or at the focus marks its operations in every view. This
// view alone writes #growth and #plot.
import { drawPlot } from './plot.js';
import { growthText } from '../run/growth.js';
import { afterPaint, knownWidth, noteElement, setStale } from './dom.js';
import { createTermMarks, termAt } from './linked.js';
import { answersHidden, keptStale } from '../store/derive.js';

export function createPlotView({ growth, plot, hiddenNote }, store) {
    const termMarks = createTermMarks(plot);
    let drawn = null;
    // its width is known before anything is drawn: read at the first
    // frame, which lays the page out anyway
    requestAnimationFrame(() => knownWidth(plot));
    const draw = (model) => {
        drawn = model;
        if (!model.terms) {
            growth.textContent = '';
            plot.replaceChildren(noteElement(`No cost: ${model.noTree}.`));
            return;
        }
        growth.textContent = growthText(model.terms);
        drawPlot(plot, model.terms, model.colours, knownWidth(plot));
        termMarks.refresh();
    };
    store.subscribe((state) => state.parsed ?? state.run, (model) => {
        if (model !== null)
            afterPaint(() => (store.state.parsed ?? store.state.run) === model && draw(model));
    });
    store.subscribe(keptStale, (stale) => setStale(plot, stale));
    store.subscribe(answersHidden, (hidden) => {
        growth.hidden = hidden;
        plot.hidden = hidden;
        hiddenNote.hidden = !hidden;
    });
    store.subscribe((state) => state.term, (power) => termMarks.mark(power === null ? null : String(power)));
    for (const type of ['mouseover', 'focusin'])
        plot.addEventListener(type, (event) => drawn && store.dispatch('termLit', { power: termAt(event) }));
    plot.addEventListener('mouseleave', () => store.dispatch('termLit', { power: null }));
}
