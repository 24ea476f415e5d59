// The program's editor: CodeMirror with the words coloured, line numbers,
// the active line, undo, search, the analyser's diagnostics and warnings
// underlined, and what the page hands it of the run shown: the statements'
// words (marking the linked statement and the LOOP and END of the loop at
// the cursor) and each statement's cost in a gutter, with its tooltip.
// Each is a field of the editor's state, and the marks and the tooltip are
// computed from the fields and the selection in the same update. The
// colours only classify words; nothing here parses a program.
import { EditorSelection, EditorState, Prec, RangeSet, StateEffect, StateField, Transaction, countColumn } from '@codemirror/state';
import {
    Decoration, EditorView, GutterMarker, MatchDecorator, ViewPlugin, gutter, highlightActiveLine,
    highlightActiveLineGutter, keymap, lineNumbers, showTooltip, tooltips,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import { indentOnInput, indentService, indentUnit } from '@codemirror/language';
import { search, searchKeymap } from '@codemirror/search';
import { diagnosticCount, lintGutter, lintKeymap, setDiagnostics } from '@codemirror/lint';
import { WHITE_SPACE } from '../run/outcome.js';
import { wordClass } from '../run/source.js';
import { statementAt, wordsNode } from '../run/model.js';
import { TERM_COLOURS, termColour } from '../run/why.js';

// Each word's colour, by its class: only the visible lines are decorated.
const wordMarks = new Map(['keyword', 'n', 'number', 'not-number'].map((name) => [
    name, Decoration.mark({ class: `lc-${name}` }),
]));
const words = new MatchDecorator({
    regexp: new RegExp(`[^${WHITE_SPACE}]+`, 'g'),
    decoration: (match) => wordMarks.get(wordClass(match[0])),
});
const wordColours = ViewPlugin.fromClass(class {
    constructor(view) {
        this.decorations = words.createDeco(view);
    }
    update(update) {
        this.decorations = words.updateDeco(update, this.decorations);
    }
}, { decorations: (plugin) => plugin.decorations });

// A field that its effect `set` replaces as a whole; any other
// transaction gives it `otherwise(value, transaction)`.
function replacedField(empty, otherwise) {
    const set = StateEffect.define();
    const field = StateField.define({
        create: () => empty,
        update(value, transaction) {
            for (const effect of transaction.effects) {
                if (effect.is(set))
                    return effect.value;
            }
            return otherwise(value, transaction);
        },
    });
    return { set, field };
}

// The run shown, where it is of the editor's text: its model (see
// model.js); an edit ends it, since its words are of the text before.
const run = replacedField(null, (value, transaction) => (transaction.docChanged ? null : value));
// The statement that another view marks: {id} (null for none), or
// {cursor: true} for the one at the cursor; {id: null} while linking is off.
const linked = replacedField({ cursor: true }, (value) => value);
// The term that another view marks: its colour's number, or null.
const litTerm = replacedField(null, (value) => value);

// The statement at the position, in the run shown.
function statementAtPosition(state, position) {
    const shown = state.field(run.field);
    return shown && shown.spans ? statementAt(shown.spans, position) : null;
}

const cursorAt = (state) => statementAtPosition(state, state.selection.main.to);

const linkedMark = Decoration.mark({ class: 'lc-linked', attributes: { 'data-linked': '' } });
const pairMark = Decoration.mark({ class: 'lc-pair', attributes: { 'data-pair': '' } });

// The linked statement's words, and the LOOP and END of the innermost loop
// around the cursor (or of the loop at it).
const runMarks = EditorView.decorations.compute([run.field, linked.field, litTerm.field, 'selection'], (state) => {
    const shown = state.field(run.field);
    if (!shown || !shown.spans)
        return Decoration.none;
    const marks = [];
    const want = state.field(linked.field);
    const node = want.cursor ? cursorAt(state) : want.id === null || want.model !== shown ? null : shown.tree.byId.get(want.id);
    const span = node ? shown.spans.get(wordsNode(node)) : null;
    if (span)
        marks.push(linkedMark.range(span[0], span[1]));
    const term = state.field(litTerm.field);
    if (term !== null) {
        for (const [op, power] of shown.tree.powers) {
            const words = shown.spans.get(op);
            if (words && String(termColour(power)) === term && words !== span)
                marks.push(linkedMark.range(words[0], words[1]));
        }
    }
    const atCursor = cursorAt(state);
    const loop = atCursor && atCursor.kind !== 'loop' ? shown.tree.loops.get(atCursor) : atCursor;
    const loopSpan = loop ? shown.spans.get(loop) : null;
    if (loopSpan) {
        marks.push(pairMark.range(loopSpan[0], loopSpan[0] + 'LOOP'.length));
        marks.push(pairMark.range(loopSpan[1] - 'END'.length, loopSpan[1]));
    }
    return Decoration.set(marks, true);
});

// The cost gutter: on each statement's first line, as the analyser printed
// them, what an operation adds to the program's total (data-adds), in its
// term's colour, so that the figures beside the operations add up to the
// total, and what a loop multiplies its body by (data-times, its count as
// written); every statement of a line side by side. What a statement costs
// on its own, and why, is in its tooltip. While the program is run at a
// small n, an operation's runs so far (data-runs) and a loop's iteration
// (data-iteration) follow. The costs come in batches; an edit keeps them,
// moved with the text and marked stale, until the next run's replace them.
class CostMarker extends GutterMarker {
    constructor(item, column, ran) {
        super();
        this.item = item;
        this.ran = ran;
        // the statements of a line in their order along it (an empty range
        // whose end side is not below its start side survives the edits)
        this.startSide = column;
        this.endSide = column;
    }

    eq(other) {
        return other.item === this.item && other.ran === this.ran;
    }

    toDOM() {
        return costElement(this.item, this.ran);
    }
}

// What the gutter shows of a statement.
function shownCost(item) {
    if (item.kind === 'op')
        return item.adds;
    const listed = item.listed !== null && item.listed !== item.count ? `, listed as ${item.listed}` : '';
    return `× ${item.count}${listed}`;
}

// ran: an operation's runs so far ({runs}) or a loop's iteration ({of,
// iteration}), as text; undefined where the program is not being run.
function costElement(item, ran) {
    const marker = document.createElement('span');
    marker.className = 'lc-cost';
    marker.textContent = shownCost(item);
    marker.dataset.cost = item.cost;
    marker.dataset.from = String(item.from);
    if (item.kind === 'op') {
        marker.dataset.adds = item.adds;
        marker.dataset.term = String(termColour(item.power));
    } else {
        marker.dataset.times = item.count;
    }
    if (ran) {
        const runs = document.createElement('span');
        runs.className = 'lc-ran';
        if (item.kind === 'op') {
            marker.dataset.runs = ran.runs;
            runs.textContent = `ran ${ran.runs}`;
        } else {
            if (ran.iteration !== null)
                marker.dataset.iteration = ran.iteration;
            runs.textContent = ran.iteration === null ? 'not reached' : `${ran.iteration} of ${ran.of}`;
        }
        marker.append(runs);
    }
    return marker;
}

// The gutter's least width: the line with the most to show, however far
// it is from the lines in view, so that scrolling does not widen it.
class CostSpacer extends GutterMarker {
    constructor(items) {
        super();
        this.items = items;
    }

    eq(other) {
        return other.items === this.items;
    }

    toDOM() {
        const line = document.createElement('span');
        line.append(...this.items.map((item) => {
            const width = document.createElement('span');
            width.className = 'lc-cost-width';
            width.textContent = shownCost(item);
            return width;
        }));
        return line;
    }
}

const setCosts = StateEffect.define();
const addCosts = StateEffect.define();
const hoverCost = StateEffect.define();
const setRan = StateEffect.define();

// {markers, byFrom: Map from -> item, byLine: Map line start -> its
// items, widest: the items of the line with the most to show, stale,
// hover: the item under the mouse, ran: Map from -> what the run at a
// small n has done there, or null}. A batch adds to the maps of the value
// before it, which is never read again: a run's costs fill one pair of
// maps, so that a batch costs no more than its own items.
const emptyCosts = (ran = null) => ({ markers: RangeSet.empty, byFrom: new Map(), byLine: new Map(), widest: [], stale: false, hover: null, ran });
const lineWidth = (items) => items.reduce((sum, item) => sum + shownCost(item).length + 2, 0);
const markerOf = (item, line, ran) => new CostMarker(item, item.from - line.from, ran?.get(item.from)).range(line.from);

function addedCosts(value, items, doc) {
    const { byFrom, byLine, ran } = value;
    const markers = [];
    let widest = value.widest;
    for (const item of items) {
        if (item.from > doc.length)
            continue;
        byFrom.set(item.from, item);
        const line = doc.lineAt(item.from);
        markers.push(markerOf(item, line, ran));
        const onLine = [...(byLine.get(line.from) ?? []), item].sort((a, b) => a.from - b.from);
        byLine.set(line.from, onLine);
        if (lineWidth(onLine) > lineWidth(widest))
            widest = onLine;
    }
    return { ...value, markers: value.markers.update({ add: markers, sort: true }), widest };
}

// The markers again, with what the run at a small n has done.
function ranCosts(value, ran, doc) {
    if (value.stale)
        return value;
    const markers = [...value.byFrom.values()].map((item) => markerOf(item, doc.lineAt(item.from), ran));
    return { ...value, ran, markers: RangeSet.of(markers, true) };
}

const costs = StateField.define({
    create: () => emptyCosts(),
    update(value, transaction) {
        for (const effect of transaction.effects) {
            if (effect.is(setCosts))
                value = addedCosts(emptyCosts(value.ran), effect.value, transaction.state.doc);
            else if (effect.is(addCosts))
                value = addedCosts(value, effect.value, transaction.state.doc);
            else if (effect.is(hoverCost))
                value = { ...value, hover: effect.value };
            else if (effect.is(setRan))
                value = ranCosts(value, effect.value, transaction.state.doc);
        }
        // (a stale marker is only shown: its item is looked up no more)
        if (transaction.docChanged && value.markers.size > 0)
            value = { ...value, markers: value.markers.map(transaction.changes), stale: true, hover: null };
        return value;
    },
    provide: (field) => [
        // the tooltip of the cost under the mouse: what the statement costs
        // and adds, and why, above its line, so that it covers none of it
        showTooltip.compute([field], (state) => {
            const { hover, stale } = state.field(field);
            if (!hover || stale || hover.from > state.doc.length)
                return null;
            return {
                pos: hover.from,
                above: true,
                create() {
                    const dom = document.createElement('div');
                    dom.className = 'lc-cost-tip';
                    dom.setAttribute('role', 'tooltip');
                    dom.append(...hover.lines.map((text) => {
                        const p = document.createElement('p');
                        p.textContent = text;
                        return p;
                    }));
                    // clear of the line's top
                    return { dom, offset: { x: 0, y: 4 } };
                },
            };
        }),
        EditorView.editorAttributes.compute([field], (state) => (state.field(field).stale ? { 'data-costs-stale': '' } : {})),
    ],
});

const markerItem = (view, event) => {
    const marker = event.target.closest?.('.lc-cost');
    const { byFrom, stale } = view.state.field(costs);
    return marker && !stale ? byFrom.get(Number(marker.dataset.from)) ?? null : null;
};
const hover = (view, item) => {
    if (view.state.field(costs).hover !== item)
        view.dispatch({ effects: hoverCost.of(item) });
    return false;
};

const costGutter = [
    costs,
    gutter({
        class: 'lc-cost-gutter',
        markers: (view) => view.state.field(costs).markers,
        initialSpacer: () => new CostSpacer([]),
        updateSpacer: (spacer, update) => {
            const { widest } = update.state.field(costs);
            return widest === spacer.items ? spacer : new CostSpacer(widest);
        },
        domEventHandlers: {
            mouseover: (view, line, event) => hover(view, markerItem(view, event)),
            mouseout: (view, line, event) => (event.target.closest?.('.lc-cost') ? hover(view, null) : false),
        },
    }),
    // Escape takes the tooltip away
    keymap.of([{ key: 'Escape', run: (view) => view.state.field(costs).hover !== null && !hover(view, null) }]),
];

// The model of the run shown, where it is of the editor's text and has a
// tree; else null.
export function showRun(view, model) {
    if (view.state.field(run.field) !== model)
        view.dispatch({ effects: run.set.of(model) });
}

// The statement that another view marks (its node's id in `model`, or
// null for none), or the cursor's when `cursor`.
export function markLinked(view, id, model, cursor = false) {
    const want = view.state.field(linked.field);
    if (want.cursor === cursor && (cursor || (want.id === id && want.model === model)))
        return;
    view.dispatch({ effects: linked.set.of(cursor ? { cursor: true } : { id, model }) });
}

// The term that another view marks (its colour's number), or null.
export function markTerm(view, term) {
    if (view.state.field(litTerm.field) !== term)
        view.dispatch({ effects: litTerm.set.of(term) });
}

// The costs of the run shown, [{from, cost, adds, lines}] with `from` a
// statement's first position: `first` replaces those shown, else they are
// added; [] with `first` clears the gutter.
export function showCosts(view, items, first) {
    view.dispatch({ effects: (first ? setCosts : addCosts).of(items) });
}

// What the run at a small n has done: a Map from a statement's first
// position to {runs} (an operation's) or {iteration, of} (a loop's), as
// text; null when no run is shown.
export function showRan(view, ran) {
    if (view.state.field(costs).ran !== ran)
        view.dispatch({ effects: setRan.of(ran) });
}

// The cost shown of the statement that starts at `from`, or null.
export function costAt(view, from) {
    const { byFrom, stale } = view.state.field(costs);
    return stale ? null : byFrom.get(from) ?? null;
}

// The ranges of the text that the editor draws now: [from, to] each.
export function visibleRanges(view) {
    return view.visibleRanges.map(({ from, to }) => [from, to]);
}

// Indentation as a learner types, from the words' classes alone: a line
// goes one unit in from the nearest line above with words for each BEGIN
// or LOOP there that no END on that line closes (an END that starts it was
// already taken back by its own line), and a line that starts with END one
// unit out, back to its LOOP's column.
const INDENT = '  ';
const WORD_SPLIT = new RegExp(`[${WHITE_SPACE}]+`);

function lineAbove(context, pos) {
    const here = context.lineAt(pos, 1);
    for (let line = context.lineAt(pos, -1); ;) {
        if (line.from !== here.from && /\S/.test(line.text))
            return line;
        if (line.from === 0)
            return null;
        line = context.lineAt(line.from - 1, -1);
    }
}

function indentationAt(context, pos) {
    const above = lineAbove(context, pos);
    if (above === null)
        return 0;
    const words = above.text.trim().split(WORD_SPLIT);
    let opened = words[0] === 'END' ? 1 : 0;
    for (const word of words)
        opened += word === 'BEGIN' || word === 'LOOP' ? 1 : word === 'END' ? -1 : 0;
    const closing = /^\s*END(?![^\s])/.test(context.textAfterPos(pos)) ? 1 : 0;
    const column = countColumn(/^\s*/.exec(above.text)[0], context.state.tabSize);
    return Math.max(0, column + context.unit * (opened - closing));
}

const indentation = [
    indentUnit.of(INDENT),
    indentService.of(indentationAt),
    // END typed at a line's start goes back to its LOOP's column
    EditorState.languageData.of(() => [{ indentOnInput: /^\s*END$/ }]),
    indentOnInput(),
];

const tooltipColours = EditorView.theme({
    '.cm-tooltip': {
        backgroundColor: 'var(--bg)', color: 'var(--fg)', border: '1px solid var(--line)', borderRadius: '4px',
        maxWidth: '34rem', boxShadow: '0 2px 8px rgb(0 0 0 / 0.25)',
    },
});

// Each operation's line tinted in its term's colour (the first operation
// of a line gives it).
const termLines = Array.from({ length: TERM_COLOURS }, (_, k) => Decoration.line({ class: 'lc-term-line', attributes: { 'data-term': String(k) } }));
const termTints = EditorView.decorations.compute([run.field], (state) => {
    const shown = state.field(run.field);
    if (!shown || !shown.spans)
        return Decoration.none;
    const lines = new Map();
    for (const [node, power] of shown.tree.powers) {
        const span = shown.spans.get(node);
        if (!span)
            continue;
        const line = state.doc.lineAt(span[0]).from;
        if (!lines.has(line) || lines.get(line).from > span[0])
            lines.set(line, { from: span[0], power });
    }
    return Decoration.set([...lines].map(([line, { power }]) => termLines[termColour(power)].range(line)), true);
});

// The editor in `parent`. `onEdit()` after each change of the text,
// `onCursor(node, span)` when the statement at the main selection may have
// changed (the run shown's node and its words' span, or nulls), `onRun()`
// for Ctrl+Enter
// (Cmd+Enter), `onHover(node or null)` as the mouse moves over the text.
export function createEditor(parent, { label, describedBy, onEdit, onCursor, onRun, onHover }) {
    const view = new EditorView({
        parent,
        state: EditorState.create({
            extensions: [
                // a line ends at a line feed only: a carriage return stays
                // in the text, so that the text's bytes are the program's
                EditorState.lineSeparator.of('\n'),
                // above CodeMirror's own binding of that key
                Prec.highest(keymap.of([{ key: 'Mod-Enter', run: () => { onRun(); return true; } }])),
                lineNumbers(),
                highlightActiveLineGutter(),
                highlightActiveLine(),
                history(),
                search({ top: true }),
                lintGutter(),
                costGutter,
                // tooltips in the page's body: the editor contains its own
                // painting, which would cut a tooltip at its edges; in the
                // page's colours (a theme, above the editor's own)
                tooltips({ parent: document.body }),
                tooltipColours,
                wordColours,
                run.field,
                linked.field,
                litTerm.field,
                runMarks,
                termTints,
                indentation,
                // Tab and Shift+Tab indent; Escape then Tab moves the
                // focus on (CodeMirror's own)
                keymap.of([...defaultKeymap, ...historyKeymap, ...searchKeymap, ...lintKeymap, indentWithTab]),
                EditorView.contentAttributes.of({
                    'aria-label': label, 'aria-describedby': describedBy,
                    spellcheck: 'false', autocapitalize: 'off', autocorrect: 'off',
                    // focusable as such, so that its scroller, when it
                    // scrolls, is known to hold what the keyboard reaches
                    tabindex: '0',
                }),
                EditorView.updateListener.of((update) => {
                    if (update.docChanged)
                        onEdit();
                    if (update.selectionSet || update.startState.field(run.field) !== update.state.field(run.field)) {
                        const node = cursorAt(update.state);
                        onCursor(node, node ? update.state.field(run.field).spans.get(node) : null);
                    }
                }),
                EditorView.domEventHandlers({
                    mousemove(event, v) {
                        const position = v.posAtCoords({ x: event.clientX, y: event.clientY }, false);
                        onHover(position === null ? null : statementAtPosition(v.state, position));
                    },
                    mouseleave() {
                        onHover(null);
                    },
                }),
            ],
        }),
    });
    return view;
}

export function editorText(view) {
    return view.state.doc.toString();
}

export function editorSelection(view) {
    const { from, to } = view.state.selection.main;
    return { from, to };
}

// Puts the text in, as the one the editor opens with: not an edit that
// Ctrl+Z takes back.
export function loadText(view, text) {
    view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: text },
        annotations: Transaction.addToHistory.of(false),
    });
}

// Replaces the whole text as one edit, as a paste would: Ctrl+Z brings the
// text before it back.
export function replaceText(view, text) {
    view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: text },
        selection: EditorSelection.cursor(0),
        userEvent: 'input.paste',
        scrollIntoView: true,
    });
}

// Selects [from, to) and brings it into view.
export function selectRange(view, from, to) {
    view.dispatch({ selection: EditorSelection.range(from, to), scrollIntoView: true });
}

// The analyser's diagnostic and the warnings, each {from, to, severity,
// message} in the text's offsets; an empty list clears them.
export function showDiagnostics(view, diagnostics) {
    // none shown, none to show: no transaction
    if (diagnostics.length === 0 && diagnosticCount(view.state) === 0)
        return;
    view.dispatch(setDiagnostics(view.state, diagnostics));
}
