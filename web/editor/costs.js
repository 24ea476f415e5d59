// The cost gutter: on each statement's first line, as the analyser printed
// them, what an operation adds to the program's total (data-adds), in its
// term's colour, so that the figures beside the operations add up to the
// total, and what a loop multiplies its body by (data-times, its count as
// written); every statement of a line side by side. What a statement costs
// on its own, and why, is in its tooltip. While the program is run at a
// small n, an operation's runs so far (data-runs) and a loop's iteration
// (data-iteration) follow. The costs come in batches through the page's
// field ({of, batch, count}; 'coming' while the run's are still to come,
// null for a run without them); an edit keeps them, moved with the text
// and stale, until the next run's replace them; those still stale a while
// after the edit are greyed and struck through.
import { RangeSet, StateEffect, StateField } from '@codemirror/state';
import { EditorView, GutterMarker, ViewPlugin, gutter, keymap, showTooltip } from '@codemirror/view';
import { pageField } from './page-field.js';
import { COSTS_COMING } from './statements.js';

class CostMarker extends GutterMarker {
    constructor(item, column, ran) {
        super();
        this.item = item;
        this.ran = ran;
        // the statements of a line in their order along it (an empty range
        // whose end side is not below its start side survives the edits)
        this.startSide = column;
        this.endSide = column;
    }

    eq(other) {
        return other.item === this.item && other.ran === this.ran;
    }

    toDOM() {
        return costElement(this.item, this.ran);
    }
}

// What the gutter shows of a statement.
function shownCost(item) {
    if (item.kind === 'op')
        return item.adds;
    const listed = item.listed !== null && item.listed !== item.count ? `, listed as ${item.listed}` : '';
    return `× ${item.count}${listed}`;
}

// ran: an operation's runs so far ({runs}) or a loop's iteration ({of,
// iteration}), as text; undefined where the program is not being run.
function costElement(item, ran) {
    const marker = document.createElement('span');
    marker.className = 'lc-cost';
    marker.textContent = shownCost(item);
    marker.dataset.cost = item.cost;
    marker.dataset.from = String(item.from);
    if (item.kind === 'op') {
        marker.dataset.adds = item.adds;
        marker.dataset.term = String(item.colour);
        marker.dataset.power = String(item.power);
    } else {
        marker.dataset.times = item.count;
    }
    if (ran) {
        const runs = document.createElement('span');
        runs.className = 'lc-ran';
        if (item.kind === 'op') {
            marker.dataset.runs = ran.runs;
            runs.textContent = `ran ${ran.runs}`;
        } else {
            if (ran.iteration !== null)
                marker.dataset.iteration = ran.iteration;
            runs.textContent = ran.iteration === null ? 'not reached' : `${ran.iteration} of ${ran.of}`;
        }
        marker.append(runs);
    }
    return marker;
}

// The gutter's least width: the line with the most to show, however far
// it is from the lines in view, so that scrolling does not widen it.
class CostSpacer extends GutterMarker {
    constructor(items) {
        super();
        this.items = items;
    }

    eq(other) {
        return other.items === this.items;
    }

    toDOM() {
        const line = document.createElement('span');
        line.append(...this.items.map((item) => {
            const width = document.createElement('span');
            width.className = 'lc-cost-width';
            width.textContent = shownCost(item);
            return width;
        }));
        return line;
    }
}

const hoverCost = StateEffect.define();
const staleShown = StateEffect.define();

// Costs stale this long after an edit are shown so: a pause in typing
// brings the next run's costs sooner, and the gutter does not flicker at
// every key.
const STALE_SHOWN_AFTER_MS = 500;

// {of, markers, byFrom: Map from -> item, byLine: Map line start -> its
// items, widest: the items of the line with the most to show, spacer: the
// items the gutter's width is kept for, stale, staleShown: whether stale
// has lasted long enough to be shown, hover: the item under the mouse,
// ran}. While a run's costs come, the gutter keeps the width of the
// costs before them, so that the text does not move sideways batch by
// batch; once they are all in, it takes their own. A batch adds to the
// maps of the value before it, which is never read again: a run's costs
// fill one pair of maps, so that a batch costs no more than its own items.
const emptyCosts = (ran, of = null, spacer = []) => ({ of, markers: RangeSet.empty, byFrom: new Map(), byLine: new Map(), widest: [], spacer, stale: false, staleShown: false, hover: null, ran });
const lineWidth = (items) => items.reduce((sum, item) => sum + shownCost(item).length + 2, 0);
const markerOf = (item, line, ran) => new CostMarker(item, item.from - line.from, ran?.get(item.from)).range(line.from);

function addedCosts(value, items, doc, whole) {
    const { byFrom, byLine, ran } = value;
    const markers = [];
    let widest = value.widest;
    for (const item of items) {
        if (item.from > doc.length)
            continue;
        byFrom.set(item.from, item);
        const line = doc.lineAt(item.from);
        markers.push(markerOf(item, line, ran));
        const onLine = [...(byLine.get(line.from) ?? []), item].sort((a, b) => a.from - b.from);
        byLine.set(line.from, onLine);
        if (lineWidth(onLine) > lineWidth(widest))
            widest = onLine;
    }
    const spacer = whole || lineWidth(widest) >= lineWidth(value.spacer) ? widest : value.spacer;
    return { ...value, markers: value.markers.update({ add: markers, sort: true }), widest, spacer };
}

// The markers again, with what the run at a small n has done; stale
// markers, where they were moved by an edit, keep their places and show
// no runs.
function ranCosts(value, ran, doc) {
    if (value.stale) {
        const unran = [];
        for (let at = value.markers.iter(); at.value !== null; at.next())
            unran.push(new CostMarker(at.value.item, at.value.startSide, undefined).range(at.from));
        return { ...value, ran, markers: RangeSet.of(unran, true) };
    }
    const markers = [...value.byFrom.values()].map((item) => markerOf(item, doc.lineAt(item.from), ran));
    return { ...value, ran, markers: RangeSet.of(markers, true) };
}

// A batch's operations with their terms' colours.
const coloured = (items, colours) => items.map((item) => (item.kind === 'op' ? { ...item, colour: colours.get(item.power) } : item));

// The page's costs and run as they change.
function followPage(value, transaction) {
    const page = transaction.state.field(pageField);
    const before = transaction.startState.field(pageField);
    const { doc } = transaction.state;
    if (page.costs !== before.costs) {
        if (page.costs === null)
            value = emptyCosts(value.ran);
        else if (page.costs !== COSTS_COMING)
            value = addedCosts(page.costs.of === value.of && !value.stale ? value : emptyCosts(value.ran, page.costs.of, value.spacer),
                coloured(page.costs.batch, page.colours), doc, page.costs.count >= page.statements.length);
    }
    if (page.ran !== before.ran)
        value = ranCosts(value, page.ran, doc);
    return value;
}

const costs = StateField.define({
    create: () => emptyCosts(null),
    update(value, transaction) {
        for (const effect of transaction.effects) {
            if (effect.is(hoverCost))
                value = { ...value, hover: effect.value };
            if (effect.is(staleShown) && value.stale)
                value = { ...value, staleShown: true };
        }
        value = followPage(value, transaction);
        // (a stale marker is only shown: its item is looked up no more)
        if (transaction.docChanged && value.markers.size > 0)
            value = { ...value, markers: value.markers.map(transaction.changes), stale: true, hover: null };
        return value;
    },
    provide: (field) => [
        // the tooltip of the cost under the mouse: what the statement costs
        // and adds, and why, above its line, so that it covers none of it
        showTooltip.compute([field, pageField], (state) => {
            const { hover, stale } = state.field(field);
            if (!hover || stale || hover.from > state.doc.length || state.field(pageField).hidden)
                return null;
            return {
                pos: hover.from,
                above: true,
                create() {
                    const dom = document.createElement('div');
                    dom.className = 'lc-cost-tip';
                    dom.setAttribute('role', 'tooltip');
                    dom.append(...hover.lines.map((text) => {
                        const p = document.createElement('p');
                        p.textContent = text;
                        return p;
                    }));
                    // clear of the line's top
                    return { dom, offset: { x: 0, y: 4 } };
                },
            };
        }),
        EditorView.editorAttributes.compute([field, pageField], (state) => ({
            ...(state.field(field).staleShown ? { 'data-costs-stale': '' } : {}),
            ...(state.field(pageField).hidden ? { 'data-answers-hidden': '' } : {}),
        })),
    ],
});

const markerItem = (view, event) => {
    const marker = event.target.closest?.('.lc-cost');
    const { byFrom, stale } = view.state.field(costs);
    return marker && !stale ? byFrom.get(Number(marker.dataset.from)) ?? null : null;
};
const hover = (view, item) => {
    if (view.state.field(costs).hover !== item)
        view.dispatch({ effects: hoverCost.of(item) });
    return false;
};

// The timer that shows the costs stale, from their first stale update
// until they are shown so or replaced.
const staleTimer = ViewPlugin.define((view) => {
    let timer = 0;
    return {
        update({ state }) {
            const { stale, staleShown: shown } = state.field(costs);
            if (stale && !shown && timer === 0) {
                timer = setTimeout(() => {
                    timer = 0;
                    view.dispatch({ effects: staleShown.of(null) });
                }, STALE_SHOWN_AFTER_MS);
            } else if (!stale && timer !== 0) {
                clearTimeout(timer);
                timer = 0;
            }
        },
        destroy: () => clearTimeout(timer),
    };
});

export const costGutter = [
    costs,
    staleTimer,
    gutter({
        class: 'lc-cost-gutter',
        markers: (view) => view.state.field(costs).markers,
        initialSpacer: () => new CostSpacer([]),
        updateSpacer: (spacer, update) => {
            const { spacer: items } = update.state.field(costs);
            return items === spacer.items ? spacer : new CostSpacer(items);
        },
        domEventHandlers: {
            mouseover: (view, line, event) => hover(view, markerItem(view, event)),
            mouseout: (view, line, event) => (event.target.closest?.('.lc-cost') ? hover(view, null) : false),
        },
    }),
    // Escape takes the tooltip away
    keymap.of([{ key: 'Escape', run: (view) => view.state.field(costs).hover !== null && !hover(view, null) }]),
];
