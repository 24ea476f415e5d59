// The player: a listing walked step by step over the tree of the program
// that the views keep, when that tree is whole. At each step it says which
// entry was listed; the tree shows the nodes' states and every view marks
// the entry's statement. In predict mode a node chosen in the tree is a
// guess at the next entry: a wrong one is explained, and the score counts
// the steps of this listing guessed right at the first try. This view
// alone writes #walk.
import { DRAWN_NODES } from '../run/outcome.js';
import { listingText } from '../run/report.js';
import { lineOf, statementHead } from '../run/source.js';
import { createStepper } from './stepper.js';
import { whyNotNext } from '../run/walk.js';
import { setStale } from './dom.js';
import { wordsNode } from '../run/model.js';
import { keptStale, walkOrderOf } from '../store/derive.js';

const PREDICT_SAYS = 'Click the node that the listing names next, or move to it with the arrow keys and press Enter.';

export function createPlayer(elements, store) {
    const { section, listing, first, back, play, next, last, step, speed, predict, said, score, text } = elements;
    const controls = [first, back, play, next, last, step, listing, predict, speed];
    const stepper = createStepper({ section, first, back, play, next, last, step, speed }, store, {
        stepOf: (state) => state.walk.k,
        maxOf: (state) => walkOrderOf(state.parsed, state.walk.listing).length,
        go: (k) => store.dispatch('walkStep', { k }),
    });

    // Where a node's words are in the program, where it is the editor's:
    // " (line 3: LOOP n)"; a list node's are its statement's.
    const whereOf = (model, node) => {
        const span = model.spans?.get(wordsNode(node));
        if (!span)
            return '';
        return ` (line ${lineOf(model.source.text, span[0])}: ${node.kind === 'list' ? 'the list link of ' : ''}${statementHead(model.source.text, span[0])})`;
    };
    // in predict mode, a way from the controls to the tree's nodes
    if (elements.toTree) {
        store.subscribe((state) => state.walk.predict, (on) => { elements.toTree.hidden = !on; });
        elements.toTree.addEventListener('click', () => store.dispatch('focusAsked', { view: 'tree' }));
    }
    const scoreText = ({ right, asked }) => `${right} of ${asked} right at the first try.`;

    store.subscribe((state) => [state.parsed, state.walk], ([model, walk], state, before) => {
        if (model === null)
            return;
        const order = walkOrderOf(model, walk.listing);
        const whole = order.length > 0;
        for (const control of controls)
            control.disabled = !whole;
        listing.value = walk.listing;
        predict.checked = walk.predict;
        if (!whole) {
            text.textContent = '';
            score.textContent = '';
            said.textContent = model.tree
                ? `No walk: the tree has more than ${DRAWN_NODES.toLocaleString('en')} nodes, and only its top is drawn.`
                : `No walk: ${model.noTree}.`;
            return;
        }
        const { k } = walk;
        text.textContent = listingText(order.slice(0, k).map((node) => node.label));
        said.textContent = k === 0 ? `step 0 of ${order.length}: nothing listed yet.` : `entry ${k} of ${order.length}: ${order[k - 1].label}${whereOf(model, order[k - 1])}`;
        if (!walk.predict)
            score.textContent = '';
        else if (walk.wrong !== null)
            score.textContent = `${whyNotNext(order, k, model.tree.byId.get(walk.wrong), walk.listing)} Try again. ${scoreText(walk)}`;
        else if (walk.over)
            score.textContent = `The walk is done: ${scoreText(walk)}`;
        else if (walk.asked > 0 && before?.[1].k === k - 1)
            score.textContent = `Right. ${scoreText(walk)}`;
        else
            score.textContent = walk.asked > 0 ? scoreText(walk) : PREDICT_SAYS;
    });
    store.subscribe(keptStale, (stale) => setStale(section, stale));

    listing.addEventListener('change', () => store.dispatch('walkListing', { listing: listing.value }));
    predict.addEventListener('change', () => store.dispatch('predictSet', { on: predict.checked }));
    return { stop: stepper.stop };
}
