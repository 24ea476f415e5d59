// Stepping through a listing: at step k the first k entries of the
// postorder or the inorder listing are listed, laid out as the report lays
// them, and each node of the tree is not yet reached, on the walk's path
// (not listed itself, but above the node listed last: its subtree is being
// listed), listed, or the one listed at this step. The order is the
// analyser's listing, lined up with the tree rebuilt from it; nothing here
// walks the program.
import { postorderNodes } from './report.js';

// The nodes of the rebuilt tree in a listing's order (the rebuilt nodes
// come in inorder).
export function walkOrder(root, nodes, listing) {
    return listing === 'postorder' ? postorderNodes(root) : nodes;
}

// The state of every node at step k: Map node -> 'current' | 'listed' |
// 'path'; a node not yet reached is not in it.
export function walkStates(order, parents, k) {
    const states = new Map();
    for (let i = 0; i < k - 1; i++)
        states.set(order[i], 'listed');
    if (k === 0)
        return states;
    const current = order[k - 1];
    states.set(current, 'current');
    for (let up = parents.get(current); up; up = parents.get(up)) {
        if (!states.has(up))
            states.set(up, 'path');
    }
    return states;
}

const leftOf = (node) => (node.kind === 'list' ? node.stmt : null);
const rightOf = (node) => (node.kind === 'list' ? node.rest : node.kind === 'loop' ? node.body : null);
// A child named from its node ("this Stmtlist's statement", "the rest of
// this Stmtlist's list", "this LOOP-Stmt1's body").
function partOf(child, node) {
    const it = `this ${node.label}`;
    return node.kind === 'loop' ? `${it}'s body` : child === node.stmt ? `${it}'s statement` : `the rest of ${it}'s list`;
}

// Whether a subtree holds a node not in `listed`.
function holdsUnlisted(root, listed) {
    const work = [root];
    while (work.length > 0) {
        const node = work.pop();
        if (!listed.has(node))
            return true;
        for (const child of [leftOf(node), rightOf(node)])
            if (child)
                work.push(child);
    }
    return false;
}

// Why a node clicked at step k (the first k entries listed) is not the
// next entry, from the listing's rule.
export function whyNotNext(order, k, clicked, listing) {
    const listed = new Set(order.slice(0, k));
    const it = `this ${clicked.label}`;
    if (listed.has(clicked))
        return `Not that one: ${it} is listed already.`;
    if (listing === 'postorder') {
        for (const child of [leftOf(clicked), rightOf(clicked)]) {
            if (child && holdsUnlisted(child, listed))
                return `Not yet: postorder lists a node after everything below it, and ${partOf(child, clicked)} is not listed yet.`;
        }
        return `Not yet: everything below ${it} is listed, but postorder lists what lies to its left first.`;
    }
    const left = leftOf(clicked);
    if (left && holdsUnlisted(left, listed))
        return `Not yet: inorder lists a node after its left subtree, and ${partOf(left, clicked)} is not listed yet.`;
    return `Not that one: inorder lists a node before its right subtree, and the left of the tree first; a node to the left of ${it} comes next.`;
}
