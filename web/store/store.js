// The page's one store: its state, a plain value that only named actions
// change (each a function from the state and a payload to the next state,
// which returns the state itself where nothing changes), and the views
// subscribed to a part of it, each told when that part changes. An action
// dispatched while the views are being told is carried out after them, in
// order, so that every view sees every state in turn.
export function createStore(initial, actions) {
    let state = initial;
    const listeners = new Set();
    const queue = [];
    let telling = false;

    const dispatch = (name, payload) => {
        const action = actions[name];
        if (action === undefined)
            throw new Error(`the store has no action "${name}"`);
        queue.push([action, payload]);
        if (telling)
            return;
        telling = true;
        try {
            while (queue.length > 0) {
                const [next, given] = queue.shift();
                const before = state;
                state = next(state, given);
                if (state !== before) {
                    for (const listener of [...listeners])
                        listener(state);
                }
            }
        } finally {
            telling = false;
        }
    };

    return {
        get state() {
            return state;
        },
        dispatch,
        // render(part, state, before) now, and again whenever
        // select(state) gives another part: a part that is an array is
        // another where any of its items is (before: the last part, undefined at first).
        // Gives back a function that ends the subscription.
        subscribe(select, render) {
            let part = select(state);
            const listener = (now) => {
                const next = select(now);
                if (samePart(next, part))
                    return;
                const before = part;
                part = next;
                render(part, now, before);
            };
            listeners.add(listener);
            render(part, state, undefined);
            return () => listeners.delete(listener);
        },
    };
}

function samePart(a, b) {
    if (a === b)
        return true;
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length)
        return false;
    return a.every((item, i) => item === b[i]);
}

// A request that the state holds for a view to carry out (a text to take,
// words to select, a view to open) is told from the one before by its
// sequence number, so that asking again for the same is a change too.
export const nextSeq = (last) => (last?.seq ?? 0) + 1;
