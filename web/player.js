// The player: a listing walked step by step over the tree of the run shown,
// when that tree is whole. At each step it says which entry was listed and
// hands the nodes' states and the entry's node to onStep(states, node,
// model), for the tree and the other views to show. Predict mode takes a click on a
// tree's node as a guess at the next entry. This view alone writes #walk.
import { DRAWN_NODES } from './outcome.js';
import { listingText } from './report.js';
import { lineOf } from './source.js';
import { walkOrder, walkStates } from './walk.js';
import { setStale } from './dom.js';
import { nodeIdAt } from './linked.js';
import { wordsNode } from './model.js';

export function createPlayer(elements, { onStep }) {
    const { section, listing, first, back, play, next, last, step, speed, predict, said, score, text, tree } = elements;
    const controls = [first, back, play, next, last, step, listing, predict, speed];
    const walk = { model: null, order: [], k: 0, timer: 0, right: 0, asked: 0, parsed: false };

    // The line of a node's words in the program, where it is the editor's.
    const lineOfNode = (node) => {
        const { spans, source } = walk.model;
        const span = spans?.get(wordsNode(node));
        return span ? lineOf(source.text, span[0]) : null;
    };
    const stopPlaying = () => {
        clearInterval(walk.timer);
        walk.timer = 0;
        play.textContent = 'Play';
        play.setAttribute('aria-pressed', 'false');
    };
    const showStep = (k) => {
        walk.k = Math.max(0, Math.min(walk.order.length, k));
        step.value = String(walk.k);
        text.textContent = listingText(walk.order.slice(0, walk.k).map((node) => node.label));
        const total = walk.order.length;
        let node = null;
        if (walk.k === 0) {
            said.textContent = `step 0 of ${total}: nothing listed yet.`;
        } else {
            node = walk.order[walk.k - 1];
            const line = lineOfNode(node);
            said.textContent = `entry ${walk.k} of ${total}: ${node.label}${line === null ? '' : ` (line ${line})`}`;
        }
        const states = walk.k > 0 ? walkStates(walk.order, walk.model.tree.parents, walk.k) : new Map();
        onStep(new Map([...states].map(([n, state]) => [String(n.id), state])), node, walk.model);
        if (walk.k === total)
            stopPlaying();
    };
    const setOrder = () => {
        const { tree } = walk.model;
        walk.order = walkOrder(tree.root, tree.nodes, listing.value);
        step.max = String(walk.order.length);
        showStep(0);
    };
    const toggle = () => {
        if (walk.timer) {
            stopPlaying();
            return;
        }
        if (walk.k === walk.order.length)
            showStep(0);
        play.textContent = 'Pause';
        play.setAttribute('aria-pressed', 'true');
        walk.timer = setInterval(() => showStep(walk.k + 1), Number(speed.value));
    };

    first.addEventListener('click', () => showStep(0));
    back.addEventListener('click', () => showStep(walk.k - 1));
    next.addEventListener('click', () => showStep(walk.k + 1));
    last.addEventListener('click', () => showStep(walk.order.length));
    play.addEventListener('click', toggle);
    speed.addEventListener('change', () => {
        if (walk.timer) {
            stopPlaying();
            toggle();
        }
    });
    step.addEventListener('input', () => showStep(Number(step.value)));
    listing.addEventListener('change', () => {
        stopPlaying();
        setOrder();
    });
    section.addEventListener('keydown', (event) => {
        // the slider and the menus move with the arrow keys of their own
        if (event.target === step || event.target.tagName === 'SELECT')
            return;
        if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
            event.preventDefault();
            showStep(walk.k + (event.key === 'ArrowRight' ? 1 : -1));
        }
    });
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
        showStep(walk.k + 1);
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
            stopPlaying();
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
