// Every view linked: each view names a statement's node on its elements
// (data-node), and the statement under the mouse, at the keyboard's focus
// or at the editor's cursor is marked (data-linked) in every view at once.
// Each view marks its own elements, with a marker of its own.

// The marked statement's elements in one container (data-node: its id),
// or with `select` and `flag` another thing's (a term's).
export function createMarks(container, { select = (id) => `[data-node="${id}"]`, flag = 'linked' } = {}) {
    let marked = [];
    let markedId = null;
    return {
        mark(id) {
            // the mouse moves within a node's box: nothing changes
            if (id === markedId && (id === null || marked.every((element) => element.isConnected)))
                return;
            markedId = id;
            for (const element of marked)
                delete element.dataset[flag];
            marked = id === null ? [] : [...container.querySelectorAll(select(id))];
            for (const element of marked)
                element.dataset[flag] = '';
        },
        // the container's elements were made afresh: mark them again
        refresh() {
            const id = markedId;
            markedId = null;
            marked = [];
            this.mark(id);
        },
    };
}

// A term marked in every view (by its power of n, data-power): the
// elements of that term in one container, which each view marks itself.
export const createTermMarks = (container) => createMarks(container, { select: (power) => `[data-power="${power}"]`, flag: 'termLit' });

// The power of n that an event's element stands for (a term's heading or
// legend, data-term-hover), or null.
export function termAt(event) {
    const element = event.target.closest?.('[data-term-hover]');
    return element ? Number(element.dataset.power) : null;
}

// The node that an event's element names, or null.
export function nodeIdAt(event) {
    const element = event.target.closest?.('[data-node]');
    return element ? element.dataset.node : null;
}

// A view's statements pointed at: the one under the mouse or at the focus
// in `element` is the store's statement at hand (a node id in the model
// that `modelOf()` gives, the view's own), until the mouse leaves.
export function pointsAtStatements(element, store, modelOf) {
    for (const type of ['mouseover', 'focusin']) {
        element.addEventListener(type, (event) => {
            const id = nodeIdAt(event);
            const model = modelOf();
            if (id !== null && model !== null)
                store.dispatch('pointedAt', { model, id });
        });
    }
    element.addEventListener('mouseleave', () => store.dispatch('pointedAway'));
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
