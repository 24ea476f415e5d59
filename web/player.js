// The player: a listing walked step by step over the tree of the run shown,
// when that tree is whole. At each step it says which entry was listed and
// hands the nodes' states and the entry's node to onStep(states, node,
// model), for the tree and the other views to show. Predict mode takes a click on a
// tree's node as a guess at the next entry. This view alone writes #walk.
import { DRAWN_NODES } from './outcome.js';
import { listingText } from './report.js';
import { lineOf, statementHead } from './source.js';
import { createStepper } from './stepper.js';
import { walkOrder, walkStates } from './walk.js';
import { setStale } from './dom.js';
import { nodeIdAt } from './linked.js';
import { wordsNode } from './model.js';

export function createPlayer(elements, { onStep }) {
    const { section, listing, first, back, play, next, last, step, speed, predict, said, score, text, tree } = elements;
    const controls = [first, back, play, next, last, step, listing, predict, speed];
    const walk = { model: null, order: [], k: 0, right: 0, asked: 0, parsed: false };

    // Where a node's words are in the program, where it is the editor's:
    // " (line 3: LOOP n)"; a list node's are its statement's.
    const whereOf = (node) => {
        const { spans, source } = walk.model;
        const span = spans?.get(wordsNode(node));
        if (!span)
            return '';
        return ` (line ${lineOf(source.text, span[0])}: ${node.kind === 'list' ? 'the list link of ' : ''}${statementHead(source.text, span[0])})`;
    };
    const showStep = (k) => {
        walk.k = k;
        text.textContent = listingText(walk.order.slice(0, k).map((node) => node.label));
        const total = walk.order.length;
        let node = null;
        if (k === 0) {
            said.textContent = `step 0 of ${total}: nothing listed yet.`;
        } else {
            node = walk.order[k - 1];
            said.textContent = `entry ${k} of ${total}: ${node.label}${whereOf(node)}`;
        }
        const states = k > 0 ? walkStates(walk.order, walk.model.tree.parents, k) : new Map();
        onStep(new Map([...states].map(([n, state]) => [String(n.id), state])), node, walk.model);
    };
    const stepper = createStepper({ section, first, back, play, next, last, step, speed }, showStep);
    const setOrder = () => {
        const { tree } = walk.model;
        walk.order = walkOrder(tree.root, tree.nodes, listing.value);
        stepper.reset(walk.order.length);
    };
    listing.addEventListener('change', setOrder);
    // Predict: the page says whether the node clicked was the next entry,
    // then lists it.
    predict.addEventListener('change', () => {
        walk.right = 0;
        walk.asked = 0;
        score.textContent = predict.checked ? 'Click the node that the listing names next.' : '';
    });
    tree.addEventListener('click', (event) => {
        const id = nodeIdAt(event);
        if (!predict.checked || walk.order.length === 0 || id === null)
            return;
        event.stopPropagation();
        if (walk.k === walk.order.length) {
            score.textContent = `The walk is done: ${walk.right} of ${walk.asked} right.`;
            return;
        }
        const expected = walk.order[walk.k];
        walk.asked++;
        const right = String(expected.id) === id;
        if (right)
            walk.right++;
        stepper.go(walk.k + 1);
        score.textContent = `${right ? 'Right' : `Not that one: it was ${expected.label}`}. ${walk.right} of ${walk.asked} right.`;
    }, true);

    return {
        // the walk shown is of an earlier text, and stays until show()
        follows(why) {
            setStale(section, true, why);
        },
        // the walk of a model's tree, from its start; a program that did
        // not parse leaves the last walk, stale
        show(model) {
            if (!model.parsed && walk.parsed) {
                setStale(section, true);
                return;
            }
            walk.parsed = model.parsed;
            setStale(section, false);
            stepper.stop();
            const whole = model.tree !== null && model.tree.complete;
            walk.model = whole ? model : null;
            walk.right = 0;
            walk.asked = 0;
            score.textContent = '';
            for (const control of controls)
                control.disabled = !whole;
            if (whole) {
                setOrder();
                return;
            }
            walk.order = [];
            text.textContent = '';
            said.textContent = model.tree
                ? `No walk: the tree has more than ${DRAWN_NODES.toLocaleString('en')} nodes, and only its top is drawn.`
                : `No walk: ${model.noTree}.`;
            onStep(new Map(), null, model);
        },
    };
}
