// The program's editor: CodeMirror with the words coloured, line numbers,
// the active line, undo, search, the analyser's diagnostics and warnings
// underlined, and two marks that the page sets from the analyser's tree:
// the linked statement's words and the LOOP and END of the loop at the
// cursor. The colours only classify words; nothing here parses a program.
import { EditorSelection, EditorState, Prec, RangeSet, StateEffect, StateField, Transaction, countColumn } from '@codemirror/state';
import {
    Decoration, EditorView, GutterMarker, MatchDecorator, ViewPlugin, gutter, highlightActiveLine,
    highlightActiveLineGutter, keymap, lineNumbers,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import { indentOnInput, indentService, indentUnit } from '@codemirror/language';
import { search, searchKeymap } from '@codemirror/search';
import { diagnosticCount, lintGutter, lintKeymap, setDiagnostics } from '@codemirror/lint';
import { WHITE_SPACE } from './outcome.js';
import { wordClass } from './source.js';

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
function replacedField(empty, otherwise, provide = undefined) {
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
        provide,
    });
    return { set, field };
}

// A set of marked ranges, which follow the edits.
function rangeMark(decoration) {
    const { set, field } = replacedField(Decoration.none, (marks, transaction) => marks.map(transaction.changes),
        (f) => EditorView.decorations.from(f));
    return { set, field, decoration };
}

const linked = rangeMark(Decoration.mark({ class: 'lc-linked', attributes: { 'data-linked': '' } }));
const pair = rangeMark(Decoration.mark({ class: 'lc-pair', attributes: { 'data-pair': '' } }));

function setMarks(view, mark, ranges) {
    // nothing marked, nothing to mark: no transaction
    if (ranges.length === 0 && view.state.field(mark.field).size === 0)
        return;
    const length = view.state.doc.length;
    const marks = ranges
        .filter(([from, to]) => from < to && to <= length)
        .sort((a, b) => a[0] - b[0])
        .map(([from, to]) => mark.decoration.range(from, to));
    view.dispatch({ effects: mark.set.of(Decoration.set(marks)) });
}

// The cost gutter: on each statement's first line, what the statement
// costs (data-cost) and what it adds to the program's total (data-adds),
// as the analyser printed them. Set as a whole; an edit clears it, so that
// no cost of another text is shown.
class CostMarker extends GutterMarker {
    constructor(from, cost, adds) {
        super();
        this.from = from;
        this.cost = cost;
        this.adds = adds;
    }

    eq(other) {
        return other.from === this.from && other.cost === this.cost && other.adds === this.adds;
    }

    toDOM() {
        const marker = document.createElement('span');
        marker.className = 'lc-cost';
        marker.textContent = this.cost;
        marker.dataset.cost = this.cost;
        marker.dataset.adds = this.adds;
        marker.dataset.from = String(this.from);
        return marker;
    }
}

const costs = replacedField(RangeSet.empty, (markers, transaction) => (transaction.docChanged ? RangeSet.empty : markers));

const costGutter = [
    costs.field,
    gutter({
        class: 'lc-cost-gutter',
        markers: (view) => view.state.field(costs.field),
    }),
];

// The costs, [{from, cost, adds}] with `from` a statement's first position.
export function showCosts(view, items) {
    const length = view.state.doc.length;
    const markers = items
        .filter((item) => item.from <= length)
        .sort((a, b) => a.from - b.from)
        .map((item) => new CostMarker(item.from, item.cost, item.adds).range(view.state.doc.lineAt(item.from).from));
    view.dispatch({ effects: costs.set.of(RangeSet.of(markers)) });
}

// The statements' first positions in the lines drawn now: [from, to] each.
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

// The editor in `parent`. `onEdit()` after each change of the text,
// `onCursor()` when the main selection moves, `onRun()` for
// Ctrl+Enter (Cmd+Enter), `onHover(position or null)` as the mouse moves.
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
                wordColours,
                linked.field,
                pair.field,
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
                // the page marks the words in reply, which is a transaction
                // of its own: after this one
                EditorView.updateListener.of((update) => {
                    if (update.docChanged)
                        onEdit();
                    if (update.docChanged || update.selectionSet)
                        queueMicrotask(onCursor);
                }),
                EditorView.domEventHandlers({
                    mousemove(event, v) {
                        onHover(v.posAtCoords({ x: event.clientX, y: event.clientY }, false));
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

// The linked statement's words, [[from, to], ...]; [] for none.
export function markLinked(view, ranges) {
    setMarks(view, linked, ranges);
}

// The LOOP and END of the loop at the cursor, [[from, to], ...].
export function markPair(view, ranges) {
    setMarks(view, pair, ranges);
}
