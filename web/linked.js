// Every view linked: the report's listing entries become elements of their
// own, each naming its tree node (data-node), so that the statement under
// the mouse, at the keyboard's focus or at the editor's cursor is marked
// (data-linked) in the tree and in both listings at once. The report's
// text stays exactly the command's bytes.
import { INORDER_HEADER, POSTORDER_HEADER, postorderNodes } from './report.js';

// What separates two entries of a listing, and what starts its first line.
const ENTRY_SEPARATOR = /^ {3}|, \n {3}|, |\n {3}/g;

// The listing's body split into its entries and what lies between them:
// [text, isEntry] pieces that join to the body.
function listingPieces(body) {
    const pieces = [];
    let at = 0;
    for (const m of body.matchAll(ENTRY_SEPARATOR)) {
        if (m.index > at)
            pieces.push([body.slice(at, m.index), true]);
        pieces.push([m[0], false]);
        at = m.index + m[0].length;
    }
    const rest = body.slice(at).replace(/\n+$/, '');
    if (rest !== '')
        pieces.push([rest, true]);
    if (at + rest.length < body.length)
        pieces.push([body.slice(at + rest.length), false]);
    return pieces;
}

// Appends a listing's body to the report as text and entry elements, the
// entries numbered by `nodes` in their order; false when they disagree.
function appendListing(report, body, name, nodes) {
    let k = 0;
    for (const [text, isEntry] of listingPieces(body)) {
        if (!isEntry) {
            report.append(text);
            continue;
        }
        const node = nodes[k++];
        if (!node || node.label !== text)
            return false;
        const entry = document.createElement('span');
        entry.textContent = text;
        entry.dataset.entry = '';
        entry.dataset.listing = name;
        entry.dataset.node = String(node.id);
        // a listing is one stop for Tab: its first entry; the arrow keys
        // move along it
        entry.tabIndex = k === 1 ? 0 : -1;
        report.append(entry);
    }
    return k === nodes.length;
}

// Rebuilds the report's listings as entries linked to the rebuilt tree,
// which holds every node. False, with the report left as it was, when the
// listings and the tree do not line up.
export function linkReport(report, text, rebuilt) {
    const post = text.indexOf(POSTORDER_HEADER);
    const ino = text.lastIndexOf(INORDER_HEADER);
    if (post < 0 || ino < post || !rebuilt.complete)
        return false;
    const kept = [...report.childNodes];
    const complexity = report.querySelector('.complexity');
    report.replaceChildren();
    if (complexity)
        report.append(complexity, text.slice(complexity.textContent.length, post + POSTORDER_HEADER.length));
    else
        report.append(text.slice(0, post + POSTORDER_HEADER.length));
    const linked = appendListing(report, text.slice(post + POSTORDER_HEADER.length, ino), 'postorder', postorderNodes(rebuilt.root)) &&
        (report.append(INORDER_HEADER), appendListing(report, text.slice(ino + INORDER_HEADER.length), 'inorder', rebuilt.nodes)) &&
        report.textContent === text;
    if (!linked)
        report.replaceChildren(...kept);
    return linked;
}

// The arrow keys move the focus along a listing's entries (Home and End to
// its ends), the entry focused being the listing's one stop for Tab.
const ENTRY_STEPS = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1, Home: -Infinity, End: Infinity };

export function moveAlongListings(report) {
    report.addEventListener('keydown', (event) => {
        const step = ENTRY_STEPS[event.key];
        const entry = event.target.closest?.('[data-entry]');
        if (step === undefined || !entry || event.altKey || event.ctrlKey || event.metaKey)
            return;
        event.preventDefault();
        const entries = [...report.querySelectorAll(`[data-entry][data-listing="${entry.dataset.listing}"]`)];
        const at = Math.min(entries.length - 1, Math.max(0, entries.indexOf(entry) + step));
        entry.tabIndex = -1;
        entries[at].tabIndex = 0;
        entries[at].focus();
    });
}

// The marked statement: every element of the views that names its node;
// onMark(id or null) marks it in what the views do not hold (the editor).
export function createMarker(views, onMark) {
    let marked = [];
    let markedId = null;
    return {
        mark(id) {
            // the mouse moves within a node's box: nothing changes
            if (id === markedId && id !== null)
                return marked;
            markedId = id;
            onMark(id);
            for (const element of marked)
                delete element.dataset.linked;
            marked = id === null ? [] : views.flatMap((view) => [...view.querySelectorAll(`[data-node="${id}"]`)]);
            for (const element of marked)
                element.dataset.linked = '';
            return marked;
        },
    };
}

// The innermost statement whose words hold the position, from the spans
// that line the tree up with the words; null for none.
export function statementAt(spans, position) {
    let best = null;
    let bestLength = Infinity;
    for (const [node, [start, end]] of spans) {
        if (position >= start && position <= end && end - start < bestLength) {
            best = node;
            bestLength = end - start;
        }
    }
    return best;
}
