// The tree's panel: the drawing of the tree of the program that the views
// keep (tree.js), its buttons and its shape, the walk's states on its
// nodes, the statement marked in every view and the operations of the
// power marked. A click or Enter on a statement picks it (its words are
// selected in the editor), or in predict mode guesses it as the walk's
// next entry, where the arrow keys move along the nodes. A tree of more
// than QUICK_TREE_NODES is drawn once typing pauses, and the drawing is
// made again when the panel's width changes. This view alone writes
// #tree.
import { drawTree } from './tree.js';
import { knownWidth, noteElement, pointedByTour, setStale, svgElement, afterPaint } from './dom.js';
import { createMarks, createTermMarks, nodeIdAt, pointsAtStatements } from './linked.js';
import { walkStates } from '../run/walk.js';
import { keptStale, linkedIdIn, linkedParts, walkOrderOf } from '../store/derive.js';

// A tree of more nodes than this is drawn once typing pauses for
// TYPING_PAUSE_MS: drawing it between two keys would keep the keys
// waiting.
const QUICK_TREE_NODES = 300;
const TYPING_PAUSE_MS = 700;
const FOLLOWS = 'the tree of an earlier text, until typing pauses';
// A change of the panel's width by less than this keeps the drawing.
const REDRAW_WIDTH_PX = 2;

export function createTreeView({ panel, fit, zoomIn, zoomOut, binary }, store) {
    const marks = createMarks(panel);
    pointedByTour(panel, 'tree', store);
    // asked for the focus (from predict mode): the first node, or the panel
    store.subscribe((state) => state.focus, (focus) => focus?.view === 'tree' && (panel.querySelector('[data-node]') ?? panel).focus());
    const termMarks = createTermMarks(panel);
    let drawn = null;     // the model whose tree is drawn, or whose note is shown
    let drawing = null;   // the drawing's controls
    let drawnWidth = 0;
    let lastEdit = -Infinity;
    let waiting = 0;

    const showStates = () => {
        const state = store.state;
        const byId = new Map();
        if (drawn !== null && drawn === state.parsed && state.walk.k > 0) {
            const order = walkOrderOf(drawn, state.walk.listing);
            for (const [node, walkState] of walkStates(order, drawn.tree.parents, state.walk.k))
                byId.set(String(node.id), walkState);
        }
        if (state.walk.wrong !== null)
            byId.set(state.walk.wrong, 'wrong');
        for (const element of panel.querySelectorAll('[data-node]')) {
            const walkState = byId.get(element.dataset.node);
            if (walkState)
                element.dataset.walk = walkState;
            else
                delete element.dataset.walk;
        }
        // a wrong guess crossed, beside its outline
        panel.querySelector('.tree-wrong-mark')?.remove();
        const wrong = state.walk.wrong === null ? null : panel.querySelector(`[data-node="${state.walk.wrong}"] rect`);
        if (wrong)
            wrong.after(svgElement('text', { class: 'tree-wrong-mark', x: Number(wrong.getAttribute('x')) - 14, y: Number(wrong.getAttribute('y')) + 13, 'aria-hidden': 'true' }, '✗'));
        const current = panel.querySelector('[data-walk="current"]');
        if (current)
            drawing?.reveal(current.dataset.node);
    };
    const markLinked = () => {
        const id = linkedIdIn(store.state, drawn);
        marks.mark(id);
        if (id !== null && !panel.matches(':hover'))
            drawing?.reveal(id);
    };
    const pick = (node) => store.dispatch('picked', { model: drawn, id: String(node.id) });
    const draw = (model) => {
        clearTimeout(waiting);
        drawn = model;
        drawnWidth = knownWidth(panel);
        const { tree } = model;
        if (!tree) {
            drawing = null;
            panel.replaceChildren(noteElement(`No tree: ${model.noTree}.`));
            store.dispatch('treeDrawn', { model });
            return;
        }
        drawing = drawTree(panel, tree.root, {
            notDrawn: tree.total - tree.nodes.length, onPick: pick, binary: binary.checked, width: drawnWidth,
            termOf: (node) => (tree.powers.has(node) ? { colour: model.colours.get(tree.powers.get(node)), power: tree.powers.get(node) } : null),
            onDrawn() {
                showStates();
                marks.refresh();
                termMarks.refresh();
                markLinked();
                store.dispatch('treeDrawn', { model });
            },
        });
    };
    // the tree of the model, a large one once typing pauses
    const drawWhenDue = (model) => {
        clearTimeout(waiting);
        const large = model.tree !== null && model.tree.nodes.length > QUICK_TREE_NODES;
        const wait = large ? lastEdit + TYPING_PAUSE_MS - performance.now() : 0;
        if (wait > 0) {
            setStale(panel, true, FOLLOWS);
            waiting = setTimeout(() => store.state.parsed === model && drawWhenDue(model), wait);
            return;
        }
        setStale(panel, keptStale(store.state));
        draw(model);
    };

    // its width is known before anything is drawn: read at the first
    // frame, which lays the page out anyway
    requestAnimationFrame(() => knownWidth(panel));
    store.subscribe((state) => state.version, (version, state, before) => {
        if (before !== undefined)
            lastEdit = performance.now();
    });
    // the model to draw: the last that parsed (none yet: the run's note);
    // after the report is painted
    store.subscribe((state) => [state.run, state.parsed], ([run, parsed]) => {
        const model = parsed ?? run;
        if (model === null)
            return;
        if (model === drawn) {
            store.dispatch('treeDrawn', { model: run });
            return;
        }
        afterPaint(() => store.state.parsed === parsed && drawWhenDue(model));
    });
    store.subscribe(keptStale, (stale) => {
        if (drawn !== null)
            setStale(panel, stale);
    });
    store.subscribe((state) => [state.walk, state.parsed], showStates);
    store.subscribe(linkedParts, markLinked);
    store.subscribe((state) => state.term, (power) => termMarks.mark(power === null ? null : String(power)));

    binary.addEventListener('change', () => drawn && draw(drawn));
    fit.addEventListener('click', () => drawing?.fit());
    zoomIn.addEventListener('click', () => drawing?.zoom(1.25));
    zoomOut.addEventListener('click', () => drawing?.zoom(0.8));
    // (the width from the observer's own entry: the page's known widths
    // may be told of the change after this observer)
    new ResizeObserver(([entry]) => {
        if (drawn !== null && Math.abs(entry.contentRect.width - drawnWidth) >= REDRAW_WIDTH_PX)
            requestAnimationFrame(() => drawn && draw(drawn));
    }).observe(panel);
    // the statement under the mouse or at the focus, marked in every view
    pointsAtStatements(panel, store, () => drawn);
    // In predict mode a click on any node, or Enter on one, guesses it as
    // the walk's next entry, and the arrow keys move along the tree's
    // nodes in inorder (left and right) and to a node's parent and its
    // first child (up and down).
    const predicting = () => {
        const { walk, parsed } = store.state;
        return walk.predict && drawn === parsed && walkOrderOf(parsed, walk.listing).length > 0;
    };
    panel.addEventListener('click', (event) => {
        const id = nodeIdAt(event);
        if (!predicting() || id === null)
            return;
        event.stopPropagation();
        store.dispatch('guessed', { id });
    }, true);
    panel.addEventListener('keydown', (event) => {
        const id = nodeIdAt(event);
        if (!predicting() || id === null)
            return;
        const { byId, parents, nodes } = drawn.tree;
        const node = byId.get(id);
        const child = node.kind === 'list' ? node.stmt ?? node.rest : node.body;
        const moves = {
            ArrowLeft: nodes[node.id - 1], ArrowRight: nodes[node.id + 1], ArrowUp: parents.get(node), ArrowDown: child,
        };
        if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            event.stopPropagation();
            store.dispatch('guessed', { id });
        } else if (event.key in moves) {
            event.preventDefault();
            event.stopPropagation();
            // into view first: a large drawing displays the nodes near it only
            const to = moves[event.key]?.id ?? node.id;
            drawing?.reveal(to);
            panel.querySelector(`[data-node="${to}"]`)?.focus();
        }
    }, true);
}
