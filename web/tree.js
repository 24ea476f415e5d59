// The statement tree drawn as the README draws it: a list as a chain of
// Stmtlist nodes to the right, each statement below its Stmtlist, a loop's
// body hanging below the loop.
import { noteElement, svgElement } from './dom.js';

const CHAR_WIDTH = 7.8;  // the drawing's monospace font at 13 px
const BOX_PAD = 6;
const BOX_HEIGHT = 22;
const TEXT_BASELINE = 15;  // the label's baseline in its box
const ROW = 46;           // from one level to the next
const GAP = 26;           // between two cells of a list
const STATEMENT_INDENT = 14;
const BODY_INDENT = 22;
const MARGIN = 8;

function boxWidth(node) {
    return node.label.length * CHAR_WIDTH + 2 * BOX_PAD;
}

// The width that a subtree takes. A list's chain is walked in a loop; only
// loops nest the call, so its depth is the nest's. `widths` keeps each
// node's own cell: a statement's subtree, and for a list node its cell in
// the chain (its box or its statement below it), never the chain's whole
// width, which is returned.
function widthOf(node, widths) {
    if (node.kind === 'op') {
        widths.set(node, boxWidth(node));
    } else if (node.kind === 'loop') {
        const body = node.body ? BODY_INDENT + widthOf(node.body, widths) : 0;
        widths.set(node, Math.max(boxWidth(node), body));
    } else {
        let total = 0;
        for (let list = node; list; list = list.rest) {
            const statement = list.stmt ? STATEMENT_INDENT + widthOf(list.stmt, widths) : 0;
            const cell = Math.max(boxWidth(list), statement);
            widths.set(list, cell);
            total += cell + (list.rest ? GAP : 0);
        }
        return total;
    }
    return widths.get(node);
}

// Places every node: {node, x, y} and the lines between them.
function layout(root, widths) {
    const boxes = [];
    const lines = [];
    let bottom = 0;
    const place = (node, x, y) => {
        bottom = Math.max(bottom, y + BOX_HEIGHT);
        boxes.push({ node, x, y });
        if (node.kind === 'loop' && node.body) {
            const bx = x + BODY_INDENT;
            // the body is the loop's right link: an arrow, like a list's rest
            lines.push({ d: `M${x + 8},${y + BOX_HEIGHT} V${y + ROW + BOX_HEIGHT / 2} H${bx - 2}`, arrow: true });
            place(node.body, bx, y + ROW);
        } else if (node.kind === 'list') {
            let cx = x;
            for (let list = node; list; list = list.rest) {
                if (list !== node) {
                    boxes.push({ node: list, x: cx, y });
                }
                if (list.stmt) {
                    lines.push({ d: `M${cx + 8},${y + BOX_HEIGHT} V${y + ROW}`, arrow: false });
                    place(list.stmt, cx + STATEMENT_INDENT, y + ROW);
                }
                if (list.rest) {
                    const from = cx + boxWidth(list);
                    const to = cx + widths.get(list) + GAP;
                    lines.push({ d: `M${from},${y + BOX_HEIGHT / 2} H${to - 2}`, arrow: true });
                }
                cx += widths.get(list) + GAP;
            }
        }
    };
    place(root, MARGIN, MARGIN);
    return { boxes, lines, bottom };
}

// Draws the tree into the container. `notDrawn` nodes of the whole tree are
// left out (said below the drawing); onPick(node) is called when a
// statement is clicked or chosen with the keyboard.
export function drawTree(container, root, notDrawn, onPick) {
    container.replaceChildren();
    if (!root)
        return;
    const widths = new Map();
    const width = widthOf(root, widths) + 2 * MARGIN;
    const { boxes, lines, bottom } = layout(root, widths);
    const svg = svgElement('svg', {
        width, height: bottom + MARGIN, viewBox: `0 0 ${width} ${bottom + MARGIN}`,
        role: 'group', 'aria-label': 'Statement tree',
    });
    const defs = svgElement('defs');
    const marker = svgElement('marker', { id: 'arrow', viewBox: '0 0 8 8', refX: 7, refY: 4, markerWidth: 7, markerHeight: 7, orient: 'auto' });
    marker.append(svgElement('path', { d: 'M0,0 L8,4 L0,8 z', class: 'tree-arrow' }));
    defs.append(marker);
    svg.append(defs);
    for (const line of lines) {
        const attributes = { d: line.d, class: 'tree-link' };
        if (line.arrow)
            attributes['marker-end'] = 'url(#arrow)';
        svg.append(svgElement('path', attributes));
    }
    for (const { node, x, y } of boxes) {
        const statement = node.kind !== 'list';
        const group = svgElement('g', { 'data-node': node.id, class: `tree-node tree-${node.kind}`, transform: `translate(${x},${y})` });
        if (statement) {
            group.setAttribute('tabindex', '0');
            group.setAttribute('role', 'button');
            group.setAttribute('aria-label', `${node.label}: select its words in the program`);
        }
        group.append(svgElement('rect', { width: boxWidth(node), height: BOX_HEIGHT, rx: 4 }));
        group.append(svgElement('text', { x: BOX_PAD, y: TEXT_BASELINE }, node.label));
        svg.append(group);
    }
    // one listener for every statement: the group that was clicked or
    // chosen with Enter or the space bar
    const byId = new Map(boxes.map(({ node }) => [String(node.id), node]));
    const pick = (event) => {
        const group = event.target.closest('g[tabindex]');
        if (group)
            onPick(byId.get(group.dataset.node));
    };
    svg.addEventListener('click', pick);
    svg.addEventListener('keydown', (event) => {
        if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            pick(event);
        }
    });
    container.append(svg);
    if (notDrawn > 0) {
        container.append(noteElement(`The top of the tree: ${notDrawn.toLocaleString('en')} more nodes are not drawn.`));
    }
}
