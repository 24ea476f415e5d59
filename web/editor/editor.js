// The program's editor: CodeMirror with the words coloured, line numbers,
// the active line, undo, search, the analyser's diagnostics and warnings
// underlined, and what the page's store holds of the run shown, in one
// field (page-field.js) from which the marks, the cost gutter and its
// tooltip are computed. The editor tells the store of each edit, of the
// statement at its cursor and of the one under the mouse; it takes the
// texts and the selections that the store asks it to.
import { EditorSelection, EditorState, Prec, Transaction } from '@codemirror/state';
import { EditorView, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers, tooltips } from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import { search, searchKeymap } from '@codemirror/search';
import { diagnosticCount, lintGutter, lintKeymap, setDiagnostics } from '@codemirror/lint';
import { pageField, setPage, statementAt, cursorStatement } from './page-field.js';
import { wordColours } from './words.js';
import { indentation } from './indent.js';
import { runMarking } from './marks.js';
import { costGutter } from './costs.js';
import { tooltipColours } from './theme.js';
import { COSTS_COMING } from './statements.js';

// The editor in `parent`, fed by `pagePart(state)` of the store's state
// (the field's value) and `diagnosticsPart(state)` ({from, to, severity,
// message} each); `onRun()` for Ctrl+Enter (Cmd+Enter).
export function createEditor(parent, store, { label, describedBy, pagePart, diagnosticsPart, onRun, doc = '' }) {
    let told = null;  // the statement at the cursor last told to the store
    // What the editor tells the store while it updates may change what the
    // store tells it back; an editor takes no transaction during its own
    // update, so that waits for the update's end.
    let updating = false;
    const apply = (made) => {
        if (updating)
            queueMicrotask(() => view.dispatch(made()));
        else
            view.dispatch(made());
    };
    const tellCursor = (state) => {
        const at = cursorStatement(state);
        const id = at === null ? null : at.id;
        if (id !== told) {
            told = id;
            store.dispatch('cursorAt', { id });
        }
    };
    const view = new EditorView({
        parent,
        state: EditorState.create({
            doc,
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
                pageField,
                costGutter,
                // tooltips in the page's body: the editor contains its own
                // painting, which would cut a tooltip at its edges; in the
                // page's colours (a theme, above the editor's own)
                tooltips({ parent: document.body }),
                tooltipColours,
                wordColours,
                runMarking,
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
                    updating = true;
                    try {
                        if (update.docChanged)
                            store.dispatch('edited');
                        if (update.docChanged || update.selectionSet || update.startState.field(pageField).statements !== update.state.field(pageField).statements)
                            tellCursor(update.state);
                    } finally {
                        updating = false;
                    }
                }),
                EditorView.domEventHandlers({
                    mousemove(event, v) {
                        const position = v.posAtCoords({ x: event.clientX, y: event.clientY }, false);
                        const at = position === null ? null : statementAt(v.state, position);
                        if (at === null)
                            store.dispatch('pointedAway');
                        else
                            store.dispatch('pointedAt', { model: store.state.parsed, id: at.id });
                    },
                    mouseleave() {
                        store.dispatch('pointedAway');
                    },
                }),
            ],
        }),
    });
    texts.set(view.state.doc, doc);
    store.subscribe(pagePart, (page, state, before) => {
        if (!changesNothing(view.state.field(pageField), page))
            apply(() => ({ effects: setPage.of(page) }));
        if (page.stepFrom !== null && page.stepFrom !== before?.stepFrom)
            keepInView(view, page.stepFrom);
    });
    store.subscribe(diagnosticsPart, (diagnostics) => {
        // none shown, none to show: no transaction
        if (diagnostics.length === 0 && diagnosticCount(view.state) === 0)
            return;
        apply(() => setDiagnostics(view.state, diagnostics));
    });
    // a text asked for: one edit, as a paste would make, so that Ctrl+Z
    // brings the text before it back
    store.subscribe((state) => state.load, (load) => {
        if (load !== null)
            replaceText(view, load.text);
    });
    // words asked for: selected and brought into view
    store.subscribe((state) => state.select, (select) => {
        if (select === null || select.to > view.state.doc.length)
            return;
        view.focus();
        view.dispatch({ selection: EditorSelection.range(select.from, select.to), scrollIntoView: true });
    });
    return view;
}

// Whether the page's part changes nothing that the editor shows: as after
// a key, when the run shown is no longer of the text (its statements are
// gone already, and costs still to come keep what the gutter shows).
function changesNothing(now, next) {
    return now.statements.length === 0 && next.statements.length === 0 && next.colours.size === 0
        && (next.costs === COSTS_COMING || next.costs === now.costs) && next.ran === now.ran
        && next.term === now.term && next.hidden === now.hidden && next.stepFrom === null;
}

// The editor's text. A text put in whole is known as a string while the
// editor holds it unedited, so that a large one is not joined up again.
const texts = new WeakMap();

export function editorText(view) {
    const { doc } = view.state;
    if (!texts.has(doc))
        texts.set(doc, doc.toString());
    return texts.get(doc);
}

export function editorSelection(view) {
    const { from, to } = view.state.selection.main;
    return { from, to };
}

// Puts the text in, as the one the editor opens with: not an edit that
// Ctrl+Z takes back. A large text goes in a part at a time, a part a task,
// so that the editor is drawn and answers with its first part while the
// rest comes; `done()` once it is all in.
export const LOAD_PART = 128 * 1024;

export function loadText(view, text, done = () => {}) {
    let mine = null;      // the text as the last part left it
    let edited = false;   // whether it was edited between two parts
    const part = (from) => {
        edited ||= mine !== null && view.state.doc !== mine;
        // (a part ends at a line's end, where the text has one near)
        const end = from + LOAD_PART >= text.length ? text.length : text.lastIndexOf('\n', from + LOAD_PART) + 1;
        const to = end > from ? end : Math.min(text.length, from + LOAD_PART);
        const whole = from === 0 ? { from: 0, to: view.state.doc.length } : { from: view.state.doc.length };
        view.dispatch({ changes: { ...whole, insert: text.slice(from, to) }, annotations: Transaction.addToHistory.of(false) });
        mine = view.state.doc;
        if (to < text.length) {
            setTimeout(() => part(to), 0);
            return;
        }
        if (!edited)
            texts.set(mine, text);
        done();
    };
    part(0);
}

function replaceText(view, text) {
    view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: text },
        selection: EditorSelection.cursor(0),
        userEvent: 'input.paste',
        scrollIntoView: true,
    });
}

// The statement that a player's step names kept in the editor's view: its
// line scrolled to within the editor's own scroller, the page itself left
// where it is (the player's controls stay under the pointer).
const FOLLOW_MARGIN_PX = 24;
function keepInView(view, position) {
    view.requestMeasure({
        read(v) {
            if (position > v.state.doc.length)
                return null;
            const block = v.lineBlockAt(position);
            const scroller = v.scrollDOM;
            // the document's top in the scroller's own coordinates
            const origin = v.documentTop - scroller.getBoundingClientRect().top + scroller.scrollTop;
            return { top: origin + block.top, bottom: origin + block.bottom, scroll: scroller.scrollTop, height: scroller.clientHeight };
        },
        write(at, v) {
            if (at === null)
                return;
            if (at.top - FOLLOW_MARGIN_PX < at.scroll)
                v.scrollDOM.scrollTop = Math.max(0, at.top - FOLLOW_MARGIN_PX);
            else if (at.bottom + FOLLOW_MARGIN_PX > at.scroll + at.height)
                v.scrollDOM.scrollTop = at.bottom + FOLLOW_MARGIN_PX - at.height;
        },
    });
}

// The ranges of the text that the editor draws now: [from, to] each.
export function visibleRanges(view) {
    return view.visibleRanges.map(({ from, to }) => [from, to]);
}
