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
