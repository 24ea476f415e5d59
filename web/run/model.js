// One run's model: everything that the views show of a run, built once,
// in one pass, from what the worker said of it (describeRun's result) and
// the program it ran. The views only read it; none asks whether what it
// holds is still current, since a new run makes a new model.
//
//   {source, status, report, truncated, reportBytes, download,
//    parsed       the program parsed (a report, the nesting limit, memory)
//    message      a run without a report: {text, meaning, line, from, to}
//                 (from and to where the word is in the editor's text)
//    terms        the complexity line's terms, null without a report
//    tree         {root, nodes, complete, total, byId, parents, loops,
//                 powers, postorder}, null where there is none (`noTree`
//                 says why); `powers`: each operation's number of loops
//                 over n around it, the power of n of what it adds
//    spans        statement node -> [start, end) of its words in the
//                 editor's text, null for a file or a tree not drawn
//    headers      statement node -> [start, end) of its count or cost
//                 word, where spans are known
//    sections     the report's parts with each listing entry's node, for a
//                 whole report whose listings agree with the tree; else null
//    empty        the editor's text holds no word at all
//    warnings     [{from, to, text}] in the editor's text
//    why          the operations grouped under the printed terms of their
//                 powers of n (why.js), [] where the tree is not whole or
//                 the words are not known
//    cost         what the cost worker needs: {text, inorder}, null where
//                 the costs are not shown
//    colours      power of n -> its colour's number: the powers of the
//                 terms and of the operations, each its own colour
//    statements   the statements whose words are known, in the text's
//                 order: [{id, from, to, kind, loop (the id of the
//                 innermost loop around it, or null), power, colour}], all
//                 that the editor is told of a run}
import {
    complexityTerms, enclosingLoops, listingPieces, loopsOverN, parentsOf, parseMessage, postorderNodes, reportSections, treeFromInorder,
} from './report.js';
import { DRAWN_NODES } from './outcome.js';
import { lineOf, statementSpans, wordsFrom, wordsOf } from './source.js';
import { explainMessage } from './explain.js';
import { programWarnings } from './warnings.js';
import { whyGroups } from './why.js';

// Where a byte offset into the editor's input (its text as UTF-8) lies in
// the text.
function textOffset(input, byteOffset) {
    return new TextDecoder('utf-8', { ignoreBOM: true }).decode(input.subarray(0, byteOffset)).length;
}

// The two words of the text before the offset.
function wordsBefore(text, at) {
    const before = text.slice(0, at);
    return wordsOf(before).slice(-2).map(([start, end]) => before.slice(start, end));
}

// A run without a report: its message, what it means, and its word in the
// editor's text (at the end of the program for a diagnostic there).
function messageOf(result, text, input) {
    const message = parseMessage(result.shown);
    let where = null;
    if (text !== null && result.word) {
        const from = textOffset(input, result.word[0]);
        where = [from, from + textOffset(input.subarray(result.word[0]), result.word[1] - result.word[0])];
    }
    return {
        kind: message?.kind ?? null,
        text: result.shown.trim(),
        meaning: explainMessage(message, where ? wordsBefore(text, where[0]) : []),
        line: where ? lineOf(text, where[0]) : null,
        from: where?.[0] ?? null,
        to: where?.[1] ?? null,
    };
}

// Each operation's number of loops over n around it.
function powersOf(nodes, loops) {
    return new Map(nodes.filter((node) => node.kind === 'op').map((node) => [node, loopsOverN(node, loops)]));
}

// The tree rebuilt from the inorder listing (its first DRAWN_NODES nodes),
// checked against the postorder listing where both are whole.
function treeOf(listings) {
    const rebuilt = treeFromInorder(listings.inorder, DRAWN_NODES);
    const postorder = rebuilt.complete ? postorderNodes(rebuilt.root) : null;
    const loops = enclosingLoops(rebuilt.nodes);
    if (postorder && listings.postorder && postorder.map((node) => node.label).join('\n') !== listings.postorder.join('\n'))
        return { tree: null, noTree: 'the listings do not agree on the tree' };
    return {
        tree: {
            root: rebuilt.root,
            nodes: rebuilt.nodes,
            complete: rebuilt.complete,
            total: listings.nodes,
            byId: new Map(rebuilt.nodes.map((node) => [String(node.id), node])),
            parents: parentsOf(rebuilt.nodes),
            loops,
            powers: powersOf(rebuilt.nodes, loops),
            postorder,
        },
        noTree: null,
    };
}

// The report's sections with each listing entry lined up with its node:
// [{text}, {text, listing, node}, ...], which join to the report; null
// where they do not line up.
function sectionsOf(report, tree) {
    const parts = reportSections(report);
    if (!parts)
        return null;
    const pieces = [{ text: parts.head }];
    const line = (body, listing, nodes) => {
        let k = 0;
        for (const [text, isEntry] of listingPieces(body)) {
            if (!isEntry) {
                pieces.push({ text });
                continue;
            }
            const node = nodes[k++];
            if (!node || node.label !== text)
                return false;
            pieces.push({ text, listing, node });
        }
        return k === nodes.length;
    };
    if (!line(parts.postorder, 'postorder', tree.postorder))
        return null;
    pieces.push({ text: parts.between });
    return line(parts.inorder, 'inorder', tree.nodes) ? pieces : null;
}

// Each power of n that the run shows, a term's or an operation's, its own
// colour, numbered from the highest power down: as many colours as the
// powers that the analyser prints (n^0 to n^19).
export const TERM_COLOURS = 20;

function coloursOf(terms, tree) {
    const powers = new Set(terms.map((t) => t.power));
    for (const power of tree?.powers.values() ?? [])
        powers.add(power);
    return new Map([...powers].sort((a, b) => b - a).map((power, i) => [power, i]));
}

// The statements whose words are known, as the editor is told of them.
function statementsOf(model) {
    const { tree, spans, colours } = model;
    const list = [];
    for (const [node, [from, to]] of spans) {
        const loop = tree.loops.get(node);
        const power = tree.powers.get(node) ?? null;
        list.push({
            id: String(node.id), from, to, kind: node.kind, loop: loop ? String(loop.id) : null,
            power, colour: power === null ? null : colours.get(power),
        });
    }
    return list.sort((a, b) => a.from - b.from);
}

// The model of a finished run: `result` from the worker, `source` the run's
// ({kind: 'editor', text, version} or {kind: 'file', name}), `input` the
// editor's text as the bytes that ran (a file's bytes are gone to the
// worker), `download` the whole report's bytes.
export function runModel(result, source, input, download = null) {
    const text = source.kind === 'editor' ? source.text : null;
    const model = {
        source, status: result.status, empty: text !== null && wordsFrom(text, 0, 1).length === 0, report: result.shown, truncated: result.truncated, reportBytes: result.reportBytes, download,
        parsed: true, message: null, terms: null, tree: null, noTree: null, spans: null, headers: null, sections: null, warnings: [], why: [], cost: null,
        colours: new Map(), statements: [],
    };
    if (result.status !== 0) {
        model.message = messageOf(result, text, input);
        // a run that ended at a syntax error did not parse; one that ended
        // at the nesting limit or out of memory did, but has no report
        model.parsed = model.message.kind === 'nesting' || model.message.kind === 'memory';
        model.noTree = model.parsed ? 'the run gave no report' : 'the program did not parse';
        return model;
    }
    if (!result.listings) {
        model.noTree = 'the report could not be read';
        return model;
    }
    model.terms = complexityTerms(result.listings.complexity);
    Object.assign(model, treeOf(result.listings));
    const tree = model.tree;
    model.colours = coloursOf(model.terms, tree);
    if (!tree)
        return model;
    if (tree.complete && !result.truncated)
        model.sections = sectionsOf(result.shown, tree);
    if (text !== null) {
        const headers = new Map();
        // BEGIN, and at most three words a statement (LOOP, its count and
        // END; OP and its cost): only the words of the tree rebuilt
        model.spans = statementSpans(tree.root, wordsFrom(text, 0, 1 + 3 * tree.nodes.length), headers);
        model.headers = headers;
        model.statements = statementsOf(model);
        model.why = whyGroups(model);
        if (tree.complete)
            model.warnings = programWarnings(text, headers, textOffset(input, result.offset));
        // every statement's costs, where the report is whole
        if (result.listings.postorder)
            model.cost = { text, inorder: result.listings.inorder };
    }
    return model;
}

// The innermost statement whose words hold the position, from a model's
// spans; null for none.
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

// The node whose words stand for a node's: a list node has none of its
// own, and stands for its statement.
export function wordsNode(node) {
    return node.kind === 'list' ? node.stmt : node;
}
