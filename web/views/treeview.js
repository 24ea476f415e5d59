// The tree's panel: the drawing of the run shown's tree (tree.js), its
// buttons and its shape, the walk's states on its nodes and the linked
// mark. This view alone writes #tree.
import { drawTree } from './tree.js';
import { knownWidth, noteElement, setStale } from './dom.js';
import { createMarks, createTermMarks } from './linked.js';
import { termColour } from '../run/why.js';

export function createTreeView({ panel, fit, zoomIn, zoomOut, binary }, { onPick }) {
    const marks = createMarks(panel);
    const termMarks = createTermMarks(panel);
    let shown = null;     // the model whose tree is drawn
    let tree = null;      // that tree
    let drawing = null;   // its drawing's controls
    let states = new Map();  // node id -> the walk's state
    // its width is known before anything is drawn: read at the first
    // frame, which lays the page out anyway
    requestAnimationFrame(() => knownWidth(panel));

    const showStates = () => {
        for (const element of panel.querySelectorAll('[data-node]')) {
            const state = states.get(element.dataset.node);
            if (state)
                element.dataset.walk = state;
            else
                delete element.dataset.walk;
        }
        const current = panel.querySelector('[data-walk="current"]');
        if (current)
            drawing?.reveal(current.dataset.node);
    };
    const draw = (onDrawn) => {
        drawing = drawTree(panel, tree.root, {
            notDrawn: tree.total - tree.nodes.length, onPick, binary: binary.checked, width: knownWidth(panel),
            termOf: (node) => (tree.powers.has(node) ? termColour(tree.powers.get(node)) : null),
            onDrawn() {
                showStates();
                marks.refresh();
                termMarks.refresh();
                onDrawn();
            },
        });
    };
    binary.addEventListener('change', () => {
        if (tree)
            draw(() => {});
    });
    fit.addEventListener('click', () => drawing?.fit());
    zoomIn.addEventListener('click', () => drawing?.zoom(1.25));
    zoomOut.addEventListener('click', () => drawing?.zoom(0.8));

    return {
        // the model whose tree is drawn (the last that parsed), or null
        get model() {
            return shown;
        },
        // a model's tree, drawn a part at a time; onDrawn() once it is all
        // there. A program that did not parse leaves the last tree, stale.
        show(model, onDrawn) {
            if (!model.parsed && tree) {
                setStale(panel, true);
                onDrawn();
                return;
            }
            setStale(panel, false);
            states = new Map();
            shown = model;
            tree = model.tree;
            if (!tree) {
                drawing = null;
                panel.replaceChildren(noteElement(`No tree: ${model.noTree}.`));
                onDrawn();
                return;
            }
            draw(onDrawn);
        },
        // the walk's states: node id -> 'current' | 'listed' | 'path'
        setStates(byId) {
            states = byId;
            showStates();
        },
        // the tree drawn is of an earlier text, and stays until show()
        follows(why) {
            setStale(panel, true, why);
        },
        // a term marked (its colour's number), or null
        markTerm(term) {
            termMarks.mark(term);
        },
        // marked from another view (a node's id in `model`): into the panel
        // too, unless the mouse is over the panel
        mark(id, model) {
            const mine = model === shown ? id : null;
            marks.mark(mine);
            if (mine !== null && !panel.matches(':hover'))
                drawing?.reveal(mine);
        },
    };
}
