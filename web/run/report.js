// The report's grammar, the one place the page knows it: its sections and
// their headers, a listing's layout, the terms of the polynomial, the
// messages and their kind numbers; and the statement tree, rebuilt from the
// listings that the analyser printed (the page never parses a program
// itself).

// The report's three parts. A complexity line without a constant has no
// line end of its own, so the listings are found by their headers.
export const POSTORDER_HEADER = 'Postorder: \n';
export const INORDER_HEADER = 'Inorder: \n';

export function splitReport(text) {
    const sections = reportSections(text);
    if (!sections)
        return null;
    return {
        complexity: complexityLine(text),
        postorder: listingEntries(sections.postorder),
        inorder: listingEntries(sections.inorder),
    };
}

// A report's complexity line, without the line end that may follow it;
// null for a text without a listing.
function complexityLine(text) {
    const post = text.indexOf(POSTORDER_HEADER);
    return post < 0 ? null : text.slice(0, post).replace(/\n+$/, '');
}

// A listing's layout: each line starts with three spaces and holds five
// entries, separated by ", " (a line that goes on ends with one).
export const ENTRIES_PER_LINE = 5;
const LINE_START = '   ';
const ENTRY_SEPARATOR = /^ {3}|, \n {3}|, |\n {3}/g;

// The entries of a listing's lines.
export function listingEntries(body) {
    const flat = body.replace(/\n {3}/g, '').replace(/^ {3}/, '').replace(/\n+$/, '');
    return flat === '' ? [] : flat.split(', ');
}

// A listing's body split into its entries and what lies between them:
// [text, isEntry] pieces that join to the body.
export function listingPieces(body) {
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

// The labels laid out as the report lays out a listing.
export function listingText(labels) {
    let text = '';
    labels.forEach((label, i) => {
        if (i % ENTRIES_PER_LINE === 0)
            text += LINE_START;
        text += label;
        if (i < labels.length - 1)
            text += i % ENTRIES_PER_LINE === ENTRIES_PER_LINE - 1 ? ', \n' : ', ';
    });
    return text;
}

// A report's three parts as text: what comes before the postorder
// listing's body (the complexity line and the header), the two bodies, and
// the inorder header between them; null for a text without them.
export function reportSections(text) {
    const post = text.indexOf(POSTORDER_HEADER);
    const ino = text.lastIndexOf(INORDER_HEADER);
    if (post < 0 || ino < post)
        return null;
    return {
        head: text.slice(0, post + POSTORDER_HEADER.length),
        postorder: text.slice(post + POSTORDER_HEADER.length, ino),
        between: INORDER_HEADER,
        inorder: text.slice(ino + INORDER_HEADER.length),
    };
}

// The complexity line's grammar: its lead, then the terms from the highest
// power down, joined by TERM_JOIN; a term is "c * n^p", "n^p" (a
// coefficient of 1) or the constant "c", each coefficient with two
// decimals, or inf, -inf or nan where it overflowed.
export const COMPLEXITY_LEAD = 'Time complexity: ';
const TERM_JOIN = ' + ';
const POWER_TERM = /^(?:(\S+) \* )?n\^(\d+)$/;
const TWO_DECIMALS = /^(-?)(\d+)\.(\d\d)$/;

// The complexity line's polynomial, without its lead, from a run's status
// and report; null for a run without a report.
export function printedCost(status, text) {
    const line = status === 0 ? complexityLine(text) : null;
    return line !== null && line.startsWith(COMPLEXITY_LEAD) ? line.slice(COMPLEXITY_LEAD.length) : null;
}

// "Time complexity: 2.00 * n^1 + 3.00" (or the polynomial alone) as terms
// {power, coef, text, hundredths}, highest power first; a coefficient
// shown as an implicit 1 is 1; `text` is the term as printed;
// `hundredths` its coefficient exactly, as a BigInt ("4.00" is 400n), null
// where it overflowed.
export function complexityTerms(line) {
    const body = line.startsWith(COMPLEXITY_LEAD) ? line.slice(COMPLEXITY_LEAD.length) : line;
    return body.split(TERM_JOIN).map((text) => {
        const m = POWER_TERM.exec(text);
        const coefficient = m ? m[1] : text;
        const power = m ? Number(m[2]) : 0;
        return { power, coef: coefficient === undefined ? 1 : Number(coefficient), text, hundredths: hundredthsOf(coefficient) };
    });
}

// A printed coefficient in hundredths: "4.00" is 400n, "-2.50" is -250n,
// an implicit 1 is 100n; null for inf, -inf or nan.
function hundredthsOf(coefficient) {
    if (coefficient === undefined)
        return 100n;
    const m = TWO_DECIMALS.exec(coefficient);
    if (!m)
        return null;
    const magnitude = BigInt(m[2]) * 100n + BigInt(m[3]);
    return m[1] ? -magnitude : magnitude;
}

// Hundredths as printed: 1234n is "12.34", -5n is "-0.05".
export function printedHundredths(value) {
    const sign = value < 0n ? '-' : '';
    const magnitude = value < 0n ? -value : value;
    return `${sign}${magnitude / 100n}.${String(magnitude % 100n).padStart(2, '0')}`;
}

// A power of n as the line names it: "n^2", and "constant" for the power 0.
export const powerName = (power) => (power === 0 ? 'constant' : `n^${power}`);

// Terms (complexityTerms') joined back into the polynomial they came from.
export const polynomialText = (terms) => terms.map((t) => t.text).join(TERM_JOIN);

// The whole line of a polynomial.
export const complexityText = (polynomial) => `${COMPLEXITY_LEAD}${polynomial}`;

// The runs that end without a report, by their message: a syntax error
// that a check found ((1) the program's start, (2) its end, (4) a loop's
// end), one at a statement's start ((5), with the word's value as a
// number), the nesting limit, and memory running out. Each diagnostic ends
// with the kind of the word that it names.
export const TOKEN_KINDS = { BEGIN: 10, END: 11, LOOP: 12, OP: 13, number: 14, n: 15, end: 16 };
const SYNTAX_ERROR = /^Syntax error at '(.*)' (\d+) \(([124])\)!\n$/s;
const STATEMENT_ERROR = /^Syntax error at (.*) (\d+) num=(-?\d+)!\(5\)\n$/s;
const NESTING_LIMIT = 'Too many nested loops over n';
const OUT_OF_MEMORY = 'Out of memory!';

// A run's message: {kind: 'syntax', check, word, token}, {kind:
// 'statement', word, token, num}, {kind: 'nesting'} or {kind: 'memory'};
// null for a report.
export function parseMessage(text) {
    if (text.startsWith(NESTING_LIMIT))
        return { kind: 'nesting' };
    if (text.startsWith(OUT_OF_MEMORY))
        return { kind: 'memory' };
    let m = SYNTAX_ERROR.exec(text);
    if (m)
        return { kind: 'syntax', word: m[1], token: Number(m[2]), check: Number(m[3]) };
    m = STATEMENT_ERROR.exec(text);
    if (m)
        return { kind: 'statement', word: m[1], token: Number(m[2]), num: Number(m[3]) };
    return null;
}

const STMTLIST = 'Stmtlist';
export const LOOP_OVER_N = 'LOOP-Stmt1';

// The number that a loop's or an operation's label gives its count or
// cost, as listed ("3" of "LOOP-Stmt2 3"); null for a loop over n.
export function labelNumber(label) {
    const at = label.indexOf(' ');
    return at < 0 ? null : label.slice(at + 1);
}

// The kind of node that a label names.
function labelKind(label) {
    if (label === STMTLIST)
        return 'list';
    if (label.startsWith('LOOP-Stmt'))
        return 'loop';
    if (label.startsWith('OP-Stmt'))
        return 'op';
    return null;
}

// Rebuilds the tree from the inorder listing, whose labels fix it: a list
// node comes after its statement and before the rest of its list, a loop
// before its body, and a statement starts with a loop or an operation, so
// after a list node the rest of that list follows exactly when the next
// label is a statement's. At most `limit` nodes are rebuilt (the first in
// inorder); nodes: {id, label, kind, stmt, rest, body}, in inorder, each
// id its place there.
// The work stack holds what is still to be read: a list to fill, or the
// rest of a list once its statement is done.
export function treeFromInorder(inorder, limit = Infinity) {
    const count = Math.min(inorder.length, limit);
    const nodes = [];
    let next = 0;
    const take = () => (next < count ? inorder[next] : null);
    const root = { stmt: null, rest: null, body: null };
    // a frame places a new list in into[field]; one with afterBody waits for
    // a loop's body to end
    const work = [{ into: root, field: 'rest' }];
    while (work.length > 0 && next < count) {
        const frame = work.pop();
        // a list: its statement first (in inorder it comes before the list)
        const statementLabel = take();
        if (statementLabel === null || labelKind(statementLabel) === 'list' || labelKind(statementLabel) === null)
            break;
        const statement = { id: next, label: statementLabel, kind: labelKind(statementLabel), stmt: null, rest: null, body: null };
        nodes.push(statement);
        next++;
        if (statement.kind === 'loop') {
            // the body list's statement follows; the list node itself comes
            // later, so it is placed when it is read
            work.push({ into: frame.into, field: frame.field, statement, afterBody: true });
            work.push({ into: statement, field: 'body' });
            continue;
        }
        closeList(frame.into, frame.field, statement);
    }
    return { root: root.rest, nodes, complete: count === inorder.length && next === count };

    // After a statement: its list node, then the rest of the list if a
    // statement follows, else the list is done and what waits below it goes
    // on (a loop whose body it was, and so on up).
    function closeList(into, field, statement) {
        for (;;) {
            const label = take();
            if (label !== STMTLIST)
                return;
            const list = { id: next, label, kind: 'list', stmt: statement, rest: null, body: null };
            nodes.push(list);
            next++;
            into[field] = list;
            const following = take();
            if (following !== null && labelKind(following) !== 'list') {
                work.push({ into: list, field: 'rest' });
                return;
            }
            // the list ends here: an open loop's body, if any, is done too
            const waiting = work[work.length - 1];
            if (!waiting || !waiting.afterBody)
                return;
            work.pop();
            into = waiting.into;
            field = waiting.field;
            statement = waiting.statement;
        }
    }
}

// How many loops over n are around a statement (`enclosing`: each
// statement's innermost enclosing loop): the power of n of what an
// operation there adds.
export function loopsOverN(node, enclosing) {
    let count = 0;
    for (let up = enclosing.get(node); up; up = enclosing.get(up))
        count += up.label === LOOP_OVER_N ? 1 : 0;
    return count;
}

// Each node's parent in a rebuilt tree, from its nodes.
export function parentsOf(nodes) {
    const parents = new Map();
    for (const node of nodes) {
        for (const child of [node.stmt, node.rest, node.body]) {
            if (child)
                parents.set(child, node);
        }
    }
    return parents;
}

// Each statement's enclosing loop in a rebuilt tree, from its nodes: each
// loop's body list is walked once (climbing a list's chain from each of its
// statements would take as long as the chain, for each).
export function enclosingLoops(nodes) {
    const loops = new Map();
    for (const node of nodes) {
        if (node.kind !== 'loop')
            continue;
        for (let list = node.body; list; list = list.rest) {
            if (list.stmt)
                loops.set(list.stmt, node);
        }
    }
    return loops;
}

// The nodes of a rebuilt tree in postorder.
export function postorderNodes(root) {
    const out = [];
    // each item: a node to expand, or a node whose children are done
    const work = root ? [[root, false]] : [];
    while (work.length > 0) {
        const [node, done] = work.pop();
        if (done) {
            out.push(node);
            continue;
        }
        work.push([node, true]);
        if (node.kind === 'list') {
            if (node.rest)
                work.push([node.rest, false]);
            if (node.stmt)
                work.push([node.stmt, false]);
        } else if (node.kind === 'loop' && node.body) {
            work.push([node.body, false]);
        }
    }
    return out;
}
