// The player: a listing walked step by step over the tree of the run shown,
// when that tree is whole. At each step it says which entry was listed and
// hands the nodes' states and the entry's node to onStep(states, node,
// model), for the tree and the other views to show. Predict mode takes a click on a
// tree's node as a guess at the next entry. This view alone writes #walk.
import { DRAWN_NODES } from '../run/outcome.js';
import { listingText } from '../run/report.js';
import { lineOf, statementHead } from '../run/source.js';
import { createStepper } from './stepper.js';
import { walkOrder, walkStates, whyNotNext } from '../run/walk.js';
import { setStale, staleKeeper } from './dom.js';
import { nodeIdAt } from './linked.js';
import { wordsNode } from '../run/model.js';

export function createPlayer(elements, { onStep }) {
    const { section, listing, first, back, play, next, last, step, speed, predict, said, score, text, tree } = elements;
    const controls = [first, back, play, next, last, step, listing, predict, speed];
    // right: the steps guessed right at the first try, of asked; wrong: the
    // node clicked wrongly at this step (its id), tries: this step's guesses
    const walk = { model: null, order: [], k: 0, right: 0, asked: 0, wrong: null, tries: 0 };

    // Where a node's words are in the program, where it is the editor's:
    // " (line 3: LOOP n)"; a list node's are its statement's.
    const whereOf = (node) => {
        const { spans, source } = walk.model;
        const span = spans?.get(wordsNode(node));
        if (!span)
            return '';
        return ` (line ${lineOf(source.text, span[0])}: ${node.kind === 'list' ? 'the list link of ' : ''}${statementHead(source.text, span[0])})`;
    };
    const showStates = (node) => {
        const states = walk.k > 0 ? walkStates(walk.order, walk.model.tree.parents, walk.k) : new Map();
        const byId = new Map([...states].map(([n, state]) => [String(n.id), state]));
        if (walk.wrong !== null)
            byId.set(walk.wrong, 'wrong');
        onStep(byId, node, walk.model);
    };
    const showStep = (k) => {
        walk.k = k;
        walk.wrong = null;
        walk.tries = 0;
        text.textContent = listingText(walk.order.slice(0, k).map((node) => node.label));
        const total = walk.order.length;
        let node = null;
        if (k === 0) {
            said.textContent = `step 0 of ${total}: nothing listed yet.`;
        } else {
            node = walk.order[k - 1];
            said.textContent = `entry ${k} of ${total}: ${node.label}${whereOf(node)}`;
        }
        showStates(node);
    };
    const keepsLast = staleKeeper(section);
    const stepper = createStepper({ section, first, back, play, next, last, step, speed }, showStep);
    const setOrder = () => {
        const { tree } = walk.model;
        walk.order = walkOrder(tree.root, tree.nodes, listing.value);
        stepper.reset(walk.order.length);
    };
    listing.addEventListener('change', setOrder);
    // Predict: a click on a node, or Enter on one reached with the arrow
    // keys, guesses the next entry. A right guess lists it; a wrong one is
    // marked and explained, and the learner tries again. The score counts
    // the steps guessed right at the first try.
    const scoreText = () => `${walk.right} of ${walk.asked} right at the first try.`;
    predict.addEventListener('change', () => {
        walk.right = 0;
        walk.asked = 0;
        walk.wrong = null;
        score.textContent = predict.checked ? 'Click the node that the listing names next, or move to it with the arrow keys and press Enter.' : '';
        if (walk.model)
            showStates(walk.k > 0 ? walk.order[walk.k - 1] : null);
    });
    const guess = (id) => {
        if (walk.k === walk.order.length) {
            score.textContent = `The walk is done: ${scoreText()}`;
            return;
        }
        const expected = walk.order[walk.k];
        const first = walk.tries === 0;
        walk.tries++;
        if (first)
            walk.asked++;
        if (String(expected.id) === id) {
            if (first)
                walk.right++;
            stepper.go(walk.k + 1);
            score.textContent = `Right. ${scoreText()}`;
            return;
        }
        walk.wrong = id;
        showStates(walk.k > 0 ? walk.order[walk.k - 1] : null);
        score.textContent = `${whyNotNext(walk.order, walk.k, walk.model.tree.byId.get(id), listing.value)} Try again. ${scoreText()}`;
    };
    tree.addEventListener('click', (event) => {
        const id = nodeIdAt(event);
        if (!predict.checked || walk.order.length === 0 || id === null)
            return;
        event.stopPropagation();
        guess(id);
    }, true);
    // the arrow keys move along the tree's nodes in inorder (left and
    // right) and to a node's parent and its first child (up and down)
    tree.addEventListener('keydown', (event) => {
        const id = nodeIdAt(event);
        if (!predict.checked || walk.order.length === 0 || id === null)
            return;
        const { byId, parents, nodes } = walk.model.tree;
        const node = byId.get(id);
        const child = node.kind === 'list' ? node.stmt ?? node.rest : node.body;
        const moves = {
            ArrowLeft: nodes[node.id - 1], ArrowRight: nodes[node.id + 1], ArrowUp: parents.get(node), ArrowDown: child,
        };
        if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            event.stopPropagation();
            guess(id);
        } else if (event.key in moves) {
            event.preventDefault();
            event.stopPropagation();
            tree.querySelector(`[data-node="${moves[event.key]?.id ?? node.id}"]`)?.focus();
        }
    }, true);

    return {
        // the walk shown is of an earlier text, and stays until show()
        follows(why) {
            setStale(section, true, why);
        },
        // the walk of a model's tree, from its start; a program that did
        // not parse leaves the last walk, stale
        show(model) {
            if (keepsLast(model))
                return;
            stepper.stop();
            const whole = model.tree !== null && model.tree.complete;
            walk.model = whole ? model : null;
            walk.right = 0;
            walk.asked = 0;
            score.textContent = predict.checked ? 'Click the node that the listing names next, or move to it with the arrow keys and press Enter.' : '';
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
