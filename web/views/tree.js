// The statement tree, drawn in one of two shapes: as the README draws it (a
// list as a chain of Stmtlist nodes to the right, each statement below its
// Stmtlist, a loop's body hanging below the loop), or as the binary tree
// that the walks see (left child down-left, right child down-right). The
// drawing is fitted to its panel, and panned and zoomed there.
import { knownWidth, noteElement, svgElement } from './dom.js';

const CHAR_WIDTH = 7.8;  // the drawing's monospace font at 13 px
const FONT_PX = 13;
const BOX_PAD = 5;
const BOX_HEIGHT = 22;
const TEXT_BASELINE = 15;  // the label's baseline in its box
const ROW = 46;           // from one level to the next
const GAP = 18;           // between two cells of a list
const STATEMENT_INDENT = 14;
const BODY_INDENT = 22;
const BINARY_GAP = 10;    // between two subtrees of the binary tree
const FOLD_GAP = 28;      // above a folded chain's next band
const MARGIN = 8;
// The drawing opens fitted to its panel only if its labels stay this large.
const MIN_FIT_LABEL_PX = 9;
const MIN_SCALE = 0.05;
const MAX_SCALE = 4;
const ZOOM_STEP = 1.25;
const PAN_STEP = 60;      // an arrow key's pan, in the panel's pixels
const DRAG_START_PX = 4;  // a press that moves less is a click
// The panel's height: the drawing's, up to this.
const MAX_PANEL_PX = 416;

function boxWidth(node) {
    return node.label.length * CHAR_WIDTH + 2 * BOX_PAD;
}

// The width that a subtree takes, its lists folded to stay within `limit`
// where they can. A list's chain is walked in a loop; only loops nest the
// call, so its depth is the nest's. `widths` keeps each node's own cell: a
// statement's subtree, and for a list node its cell in the chain (its box
// or its statement below it); `folds` the list nodes that start a new band
// of their chain, under the band before.
function widthOf(node, widths, folds, limit) {
    if (node.kind === 'op') {
        widths.set(node, boxWidth(node));
    } else if (node.kind === 'loop') {
        const body = node.body ? BODY_INDENT + widthOf(node.body, widths, folds, limit - BODY_INDENT) : 0;
        widths.set(node, Math.max(boxWidth(node), body));
    } else {
        let widest = 0;
        let band = 0;
        for (let list = node; list; list = list.rest) {
            const statement = list.stmt ? STATEMENT_INDENT + widthOf(list.stmt, widths, folds, limit - STATEMENT_INDENT) : 0;
            const cell = Math.max(boxWidth(list), statement);
            widths.set(list, cell);
            if (band > 0 && band + cell > limit) {
                folds.add(list);
                widest = Math.max(widest, band - GAP);
                band = 0;
            }
            band += cell + GAP;
        }
        return Math.max(widest, band - GAP);
    }
    return widths.get(node);
}

// The README's shape, within `limit` where it can be: every node placed,
// {node, x, y}, the lines between them (a right link drawn as an arrow),
// and the drawing's size. A chain too long for the limit folds: its rest
// goes on under everything drawn so far, the arrow round the band's end.
function chainLayout(root, limit) {
    const widths = new Map();
    const folds = new Set();
    const width = widthOf(root, widths, folds, limit - 2 * MARGIN) + 2 * MARGIN;
    const boxes = [];
    const lines = [];
    let bottom = 0;
    const place = (node, x, y) => {
        if (node.kind !== 'list') {
            bottom = Math.max(bottom, y + BOX_HEIGHT);
            boxes.push({ node, x, y });
        }
        if (node.kind === 'loop' && node.body) {
            const bx = x + BODY_INDENT;
            // the body is the loop's right link: an arrow, like a list's rest
            lines.push({ d: `M${x + 8},${y + BOX_HEIGHT} V${y + ROW + BOX_HEIGHT / 2} H${bx - 2}`, arrow: true });
            place(node.body, bx, y + ROW);
        } else if (node.kind === 'list') {
            let cx = x;
            let cy = y;
            for (let list = node; list; list = list.rest) {
                bottom = Math.max(bottom, cy + BOX_HEIGHT);
                boxes.push({ node: list, x: cx, y: cy });
                if (list.stmt) {
                    lines.push({ d: `M${cx + 8},${cy + BOX_HEIGHT} V${cy + ROW}`, arrow: false });
                    place(list.stmt, cx + STATEMENT_INDENT, cy + ROW);
                }
                const rest = list.rest;
                if (rest && folds.has(rest)) {
                    // round the band's end, down, and back to its start
                    const turn = cx + widths.get(list) + GAP / 2;
                    const next = bottom + FOLD_GAP;
                    lines.push({ d: `M${cx + boxWidth(list)},${cy + BOX_HEIGHT / 2} H${turn} V${next - FOLD_GAP / 2} H${x + 8} V${next - 2}`, arrow: true });
                    cx = x;
                    cy = next;
                } else if (rest) {
                    const from = cx + boxWidth(list);
                    const to = cx + widths.get(list) + GAP;
                    lines.push({ d: `M${from},${cy + BOX_HEIGHT / 2} H${to - 2}`, arrow: true });
                    cx += widths.get(list) + GAP;
                }
            }
        }
    };
    place(root, MARGIN, MARGIN);
    return { boxes, lines, width, height: bottom + MARGIN };
}

// A node's two links as the walks see them: a list's statement on the
// left and the rest of its list on the right, a loop's body on the right.
function leftOf(node) {
    return node.kind === 'list' ? node.stmt : null;
}
function rightOf(node) {
    return node.kind === 'list' ? node.rest : node.kind === 'loop' ? node.body : null;
}

// A subtree's outline, level by level from its node: the least and the
// most x of its boxes at each level, from its node's centre.
function outlineOf(node, offsets) {
    const half = boxWidth(node) / 2;
    const children = [leftOf(node), rightOf(node)].map((child) => (child ? { child, outline: outlineOf(child, offsets) } : null));
    const [left, right] = children;
    if (left && right) {
        // the two subtrees as close as their outlines let them be
        let apart = half;
        const levels = Math.min(left.outline.least.length, right.outline.least.length);
        for (let i = 0; i < levels; i++)
            apart = Math.max(apart, left.outline.most[i] - right.outline.least[i] + BINARY_GAP);
        offsets.set(left.child, -apart / 2);
        offsets.set(right.child, apart / 2);
    } else if (left) {
        offsets.set(left.child, -half);
    } else if (right) {
        offsets.set(right.child, half);
    }
    const least = [-half];
    const most = [half];
    for (const side of children) {
        if (!side)
            continue;
        const shift = offsets.get(side.child);
        side.outline.least.forEach((v, i) => {
            least[i + 1] = Math.min(least[i + 1] ?? Infinity, v + shift);
        });
        side.outline.most.forEach((v, i) => {
            most[i + 1] = Math.max(most[i + 1] ?? -Infinity, v + shift);
        });
    }
    return { least, most };
}

// The binary tree: a node's left child down-left of it, its right child
// down-right, one row a level, each subtree as close to its sibling as
// their outlines let them be.
function binaryLayout(root) {
    const offsets = new Map();
    const { least, most } = outlineOf(root, offsets);
    const left = Math.min(...least);
    const boxes = [];
    const lines = [];
    const placed = new Map();
    const work = [[root, -left + MARGIN, 0]];
    let bottom = 0;
    while (work.length > 0) {
        const [node, centre, level] = work.pop();
        const y = MARGIN + level * ROW;
        const box = { node, x: centre - boxWidth(node) / 2, y };
        boxes.push(box);
        placed.set(node, box);
        bottom = Math.max(bottom, y + BOX_HEIGHT);
        for (const child of [rightOf(node), leftOf(node)]) {
            if (child)
                work.push([child, centre + offsets.get(child), level + 1]);
        }
    }
    for (const { node: parent, x: px, y: py } of boxes) {
        const from = `M${px + boxWidth(parent) / 2},${py + BOX_HEIGHT}`;
        for (const [child, arrow] of [[leftOf(parent), false], [rightOf(parent), true]]) {
            if (!child)
                continue;
            const to = placed.get(child);
            lines.push({ d: `${from} L${to.x + boxWidth(child) / 2},${to.y - (arrow ? 2 : 0)}`, arrow });
        }
    }
    return { boxes, lines, width: Math.max(...most) - left + 2 * MARGIN, height: bottom + MARGIN };
}

// A zoom kept between the smallest and the largest scale.
function clampScale(scale) {
    return Math.min(MAX_SCALE, Math.max(MIN_SCALE, scale));
}

// The most nodes drawn in one task: a large tree is drawn a part at a time,
// so that no task keeps the page from answering for long.
const NODES_A_TASK = 250;

// A drawing of this many nodes or more is kept in tiles, squares of TILE
// of its units a side, and only the tiles near what the panel shows are
// displayed: the browser then goes over the nodes in view on each frame,
// not over thousands. A smaller drawing is one tile, always displayed.
const TILED_TREE_NODES = 500;
const TILE = 512;

// A link's bounds, [x0, y0, x1, y1], from its path (M and L with a point,
// H with an x, V with a y).
function pathBounds(d) {
    const bounds = [Infinity, Infinity, -Infinity, -Infinity];
    let x = 0;
    let y = 0;
    for (const [, command, numbers] of d.matchAll(/([MLHV])\s*([-\d.,\s]+)/g)) {
        const [a, b] = numbers.split(/[\s,]+/).filter(Boolean).map(Number);
        if (command === 'H')
            x = a;
        else if (command === 'V')
            y = a;
        else
            [x, y] = [a, b];
        bounds[0] = Math.min(bounds[0], x);
        bounds[1] = Math.min(bounds[1], y);
        bounds[2] = Math.max(bounds[2], x);
        bounds[3] = Math.max(bounds[3], y);
    }
    return bounds;
}

// The tiles of one layer of a drawing (its links, or its nodes): add(element,
// bounds) puts an element in the tile of its bounds' top left corner, which
// grows to hold it; show(rect) displays the tiles that meet the rectangle
// [x0, y0, x1, y1] of the drawing, and hides the others (all displayed
// where the drawing is not tiled, or before the first rectangle).
function createTiles(layer, tiled) {
    const tiles = new Map();
    let rect = null;
    const place = (tile) => {
        const shown = !tiled || rect === null
            || (tile.bounds[0] <= rect[2] && tile.bounds[2] >= rect[0] && tile.bounds[1] <= rect[3] && tile.bounds[3] >= rect[1]);
        const display = shown ? '' : 'none';
        if (tile.group.style.display !== display)
            tile.group.style.display = display;
    };
    return {
        add(element, bounds) {
            const key = tiled ? `${Math.floor(bounds[0] / TILE)} ${Math.floor(bounds[1] / TILE)}` : '';
            let tile = tiles.get(key);
            if (tile === undefined) {
                tile = { group: svgElement('g'), bounds: [...bounds] };
                tiles.set(key, tile);
                layer.append(tile.group);
            } else {
                tile.bounds = [Math.min(tile.bounds[0], bounds[0]), Math.min(tile.bounds[1], bounds[1]),
                    Math.max(tile.bounds[2], bounds[2]), Math.max(tile.bounds[3], bounds[3])];
            }
            tile.group.append(element);
            place(tile);
        },
        show(shownRect) {
            rect = shownRect;
            for (const tile of tiles.values())
                place(tile);
        },
    };
}

// The scale at which a drawing fits a panel of that width.
function fittedScale({ width, height }, panelWidth) {
    return Math.min(1, panelWidth / width, MAX_PANEL_PX / height);
}

// The README's shape, its lists folded to fit the panel at the largest
// scale: a chain folded to the panel's width may grow too tall for it,
// and one folded to a wider band, drawn smaller, may not.
const FOLD_SCALES = [1, 0.9, 0.8, MIN_FIT_LABEL_PX / FONT_PX];

function foldedLayout(root, panelWidth) {
    if (!panelWidth)
        return chainLayout(root, Infinity);
    let best = null;
    for (const scale of FOLD_SCALES) {
        const layout = chainLayout(root, panelWidth / scale);
        if (!best || fittedScale(layout, panelWidth) > fittedScale(best, panelWidth))
            best = layout;
    }
    return best;
}

// Draws the tree into the container, whose width is `width`. `notDrawn`
// nodes of the whole tree are left out (said below the drawing);
// onPick(node) is called when a statement is clicked or chosen with the
// keyboard; `binary` picks the binary tree's shape; termOf(node) gives an
// operation's term, {colour, power} (or null); onDrawn() once every
// node is drawn (unless another drawing has replaced this one). Returns
// the drawing's controls: fit(), zoom(factor), reveal(id) brings a node
// into the panel; null for no tree.
export function drawTree(container, root, { notDrawn, onPick, binary, width: panelWidth, onDrawn, termOf = () => null }) {
    container.replaceChildren();
    if (!root) {
        onDrawn();
        return null;
    }
    const { boxes, lines, width, height } = binary ? binaryLayout(root) : foldedLayout(root, panelWidth);
    const fitScale = fittedScale({ width, height }, panelWidth);
    // fitted where the labels stay readable, else at full size
    const opensAt = fitScale * FONT_PX >= MIN_FIT_LABEL_PX ? fitScale : 1;
    const panelHeight = Math.min(MAX_PANEL_PX, Math.ceil(height * opensAt));
    const svg = svgElement('svg', {
        width: '100%', height: panelHeight,
        role: 'group', 'aria-label': `Statement tree${binary ? ', as a binary tree' : ''}`,
    });
    const defs = svgElement('defs');
    const marker = svgElement('marker', { id: 'arrow', viewBox: '0 0 8 8', refX: 7, refY: 4, markerWidth: 7, markerHeight: 7, orient: 'auto' });
    marker.append(svgElement('path', { d: 'M0,0 L8,4 L0,8 z', class: 'tree-arrow' }));
    defs.append(marker);
    svg.append(defs);
    // the drawing, in its own coordinates: [0, width] × [0, height]; the
    // links under the nodes
    const drawing = svgElement('g', { class: 'tree-drawing', 'data-width': width, 'data-height': height });
    const links = svgElement('g');
    const nodes = svgElement('g');
    drawing.append(links, nodes);
    svg.append(drawing);
    container.append(svg);
    if (notDrawn > 0) {
        container.append(noteElement(`The top of the tree: ${notDrawn.toLocaleString('en')} more nodes are not drawn.`));
    }
    const byId = new Map(boxes.map((box) => [String(box.node.id), box]));
    const tiled = boxes.length >= TILED_TREE_NODES;
    const linkTiles = createTiles(links, tiled);
    const nodeTiles = createTiles(nodes, tiled);
    let nodesDrawn = 0;
    let linksDrawn = 0;
    const drawPart = () => {
        if (!svg.isConnected)
            return;
        for (const end = Math.min(boxes.length, nodesDrawn + NODES_A_TASK); nodesDrawn < end; nodesDrawn++) {
            const { node, x, y } = boxes[nodesDrawn];
            // placed by their own coordinates, not a transform a node: a
            // transform each would make the browser keep one for each of
            // thousands of nodes on every frame
            const group = svgElement('g', { 'data-node': node.id, class: `tree-node tree-${node.kind}` });
            const term = termOf(node);
            if (term !== null) {
                group.setAttribute('data-term', term.colour);
                group.setAttribute('data-power', term.power);
            }
            // a list node is reached by the arrow keys, in predict mode
            if (node.kind === 'list') {
                group.setAttribute('tabindex', '-1');
            } else {
                group.setAttribute('tabindex', '0');
                group.setAttribute('role', 'button');
                group.setAttribute('aria-label', `${node.label}: select its words in the program`);
            }
            group.append(svgElement('rect', { x, y, width: boxWidth(node), height: BOX_HEIGHT, rx: 4 }));
            // (the label's length set: an engine that rounds each glyph's
            // advance would draw it past its box)
            group.append(svgElement('text', { x: x + BOX_PAD, y: y + TEXT_BASELINE, textLength: node.label.length * CHAR_WIDTH, lengthAdjust: 'spacingAndGlyphs' }, node.label));
            nodeTiles.add(group, [x, y, x + boxWidth(node), y + BOX_HEIGHT]);
        }
        // the links in step with the nodes
        for (const end = Math.ceil((lines.length * nodesDrawn) / boxes.length); linksDrawn < end; linksDrawn++) {
            const line = lines[linksDrawn];
            const attributes = { d: line.d, class: 'tree-link' };
            if (line.arrow)
                attributes['marker-end'] = 'url(#arrow)';
            linkTiles.add(svgElement('path', attributes), pathBounds(line.d));
        }
        if (nodesDrawn < boxes.length)
            setTimeout(drawPart, 0);
        else
            // after drawTree has returned, for a tree drawn at once
            queueMicrotask(onDrawn);
    };
    drawPart();

    const view = { scale: opensAt, x: 0, y: 0 };
    // the panel's size now: the drawing fills the panel's width (known
    // without a layout), at the height it was drawn
    const panel = () => ({ w: knownWidth(container) || panelWidth, h: panelHeight });
    // the tiles displayed: those within a panel's width and height of
    // what it shows, so that a pan of less shows no gap
    const show = () => {
        drawing.setAttribute('transform', `translate(${view.x},${view.y}) scale(${view.scale})`);
        const { w, h } = panel();
        const [x0, y0] = [-view.x / view.scale, -view.y / view.scale];
        const [dx, dy] = [w / view.scale, h / view.scale];
        const rect = [x0 - dx, y0 - dy, x0 + 2 * dx, y0 + 2 * dy];
        linkTiles.show(rect);
        nodeTiles.show(rect);
    };
    const fit = () => {
        const { w, h } = panel();
        view.scale = clampScale(Math.min(1, w / width, h / height));
        view.x = (w - width * view.scale) / 2;
        view.y = 0;
        show();
    };
    // zooms by `factor` about the panel's point (px, py)
    const zoom = (factor, px = panel().w / 2, py = panel().h / 2) => {
        const scale = clampScale(view.scale * factor);
        view.x = px - (px - view.x) * (scale / view.scale);
        view.y = py - (py - view.y) * (scale / view.scale);
        view.scale = scale;
        show();
    };
    const pan = (dx, dy) => {
        view.x += dx;
        view.y += dy;
        show();
    };
    // brings a node's box into the panel, centred, if it is not all there
    const reveal = (id) => {
        const box = byId.get(String(id));
        if (!box)
            return;
        const { w, h } = panel();
        const left = view.x + box.x * view.scale;
        const top = view.y + box.y * view.scale;
        const right = left + boxWidth(box.node) * view.scale;
        const bottom = top + BOX_HEIGHT * view.scale;
        if (left >= 0 && top >= 0 && right <= w && bottom <= h)
            return;
        pan(w / 2 - (left + right) / 2, h / 2 - (top + bottom) / 2);
    };
    // opened at full size around the root, which is the first box drawn
    // in the README's shape and the one in inorder place in the binary one
    if (opensAt === 1 && fitScale < 1) {
        view.x = Math.min(0, panelWidth / 2 - (byId.get(String(root.id)).x + boxWidth(root) / 2));
        view.y = 0;
    } else {
        view.x = (panelWidth - width * view.scale) / 2;
    }
    show();

    // one listener for every statement: the group that was clicked or
    // chosen with Enter or the space bar
    const pick = (event) => {
        const group = event.target.closest('g[role=button]');
        if (group)
            onPick(byId.get(group.dataset.node).node);
    };
    // dragging pans; two pointers pinch; a press that hardly moves clicks
    const pointers = new Map();
    let dragged = false;
    let pinch = null;
    svg.addEventListener('pointerdown', (event) => {
        pointers.set(event.pointerId, { x: event.clientX, y: event.clientY, startX: event.clientX, startY: event.clientY });
        dragged = false;
        pinch = null;
    });
    svg.addEventListener('pointermove', (event) => {
        const pointer = pointers.get(event.pointerId);
        if (!pointer)
            return;
        if (pointers.size === 2) {
            const [a, b] = [...pointers.values()];
            const before = Math.hypot(a.x - b.x, a.y - b.y);
            pointer.x = event.clientX;
            pointer.y = event.clientY;
            const after = Math.hypot(a.x - b.x, a.y - b.y);
            const rect = svg.getBoundingClientRect();
            if (before > 0)
                zoom(after / before, (a.x + b.x) / 2 - rect.left, (a.y + b.y) / 2 - rect.top);
            pinch = true;
            dragged = true;
            return;
        }
        if (!dragged && Math.hypot(event.clientX - pointer.startX, event.clientY - pointer.startY) < DRAG_START_PX)
            return;
        if (!dragged)
            svg.setPointerCapture(event.pointerId);
        dragged = true;
        pan(event.clientX - pointer.x, event.clientY - pointer.y);
        pointer.x = event.clientX;
        pointer.y = event.clientY;
    });
    const release = (event) => {
        pointers.delete(event.pointerId);
        if (pinch && pointers.size < 2)
            pinch = null;
    };
    svg.addEventListener('pointerup', release);
    svg.addEventListener('pointercancel', release);
    svg.addEventListener('click', (event) => {
        if (!dragged)
            pick(event);
        dragged = false;
    });
    svg.addEventListener('wheel', (event) => {
        event.preventDefault();
        const rect = svg.getBoundingClientRect();
        zoom(Math.exp(-event.deltaY / 300), event.clientX - rect.left, event.clientY - rect.top);
    }, { passive: false });
    container.onkeydown = (event) => {
        if (event.ctrlKey || event.metaKey || event.altKey)
            return;
        const keys = {
            '+': () => zoom(ZOOM_STEP), '=': () => zoom(ZOOM_STEP), '-': () => zoom(1 / ZOOM_STEP), '0': fit,
            ArrowLeft: () => pan(PAN_STEP, 0), ArrowRight: () => pan(-PAN_STEP, 0),
            ArrowUp: () => pan(0, PAN_STEP), ArrowDown: () => pan(0, -PAN_STEP),
        };
        if ((event.key === 'Enter' || event.key === ' ') && event.target.closest('g[role=button]')) {
            event.preventDefault();
            pick(event);
        } else if (keys[event.key]) {
            event.preventDefault();
            keys[event.key]();
        }
    };
    // a node focused with Tab: into the panel (the panel itself does not
    // scroll: the drawing moves in it)
    svg.addEventListener('focusin', (event) => {
        container.scrollTop = 0;
        container.scrollLeft = 0;
        const group = event.target.closest('[data-node]');
        if (group)
            reveal(group.dataset.node);
    });
    return { fit, zoom, reveal };
}
