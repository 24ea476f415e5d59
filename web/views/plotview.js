// The cost as n grows: the growth in words and the plot of the run shown's
// terms. A program that did not parse leaves the last ones, stale. This
// view alone writes #growth and #plot.
import { drawPlot } from './plot.js';
import { growthText } from '../run/growth.js';
import { knownWidth, noteElement, staleKeeper } from './dom.js';
import { createTermMarks } from './linked.js';

export function createPlotView({ growth, plot }) {
    const termMarks = createTermMarks(plot);
    const keepsLast = staleKeeper(plot);
    // its width is known before anything is drawn: read at the first
    // frame, which lays the page out anyway
    requestAnimationFrame(() => knownWidth(plot));
    return {
        show(model) {
            if (keepsLast(model))
                return;
            if (!model.terms) {
                growth.textContent = '';
                plot.replaceChildren(noteElement(`No cost: ${model.noTree}.`));
                return;
            }
            growth.textContent = growthText(model.terms);
            drawPlot(plot, model.terms, knownWidth(plot));
            termMarks.refresh();
        },
        // a term marked (its colour's number), or null
        markTerm(term) {
            termMarks.mark(term);
        },
    };
}
