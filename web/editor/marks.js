// The marks of the run shown on the program's words, computed from the
// page's field and the selection in the same update: the statement marked
// in every view (data-linked), the operations of the power of n marked,
// the LOOP and END of the innermost loop around the cursor (or of the loop
// at it), and each operation's line tinted in its term's colour (the
// first operation of a line gives it).
import { StateField } from '@codemirror/state';
import { Decoration, EditorView } from '@codemirror/view';
import { TERM_COLOURS } from '../run/model.js';
import { cursorStatement, pageField } from './page-field.js';
import { pairedLoop } from './statements.js';

const linkedMark = Decoration.mark({ class: 'lc-linked', attributes: { 'data-linked': '' } });
const pairMark = Decoration.mark({ class: 'lc-pair', attributes: { 'data-pair': '' } });
const LOOP_WORD = 'LOOP';
const END_WORD = 'END';

const runMarks = EditorView.decorations.compute([pageField, 'selection'], (state) => {
    const { statements, linked, term } = state.field(pageField);
    if (statements.length === 0)
        return Decoration.none;
    const marks = [];
    const atCursor = cursorStatement(state);
    const marked = linked === null ? null : linked.cursor ? atCursor : statements.find((s) => s.id === linked.id) ?? null;
    if (marked)
        marks.push(linkedMark.range(marked.from, marked.to));
    if (term !== null) {
        for (const s of statements) {
            if (s.power === term && s !== marked)
                marks.push(linkedMark.range(s.from, s.to));
        }
    }
    const loop = pairedLoop(statements, atCursor);
    if (loop) {
        marks.push(pairMark.range(loop.from, loop.from + LOOP_WORD.length));
        marks.push(pairMark.range(loop.to - END_WORD.length, loop.to));
    }
    return Decoration.set(marks, true);
});

const termLines = Array.from({ length: TERM_COLOURS }, (_, k) => Decoration.line({ class: 'lc-term-line', attributes: { 'data-term': String(k) } }));

function tintsOf(state) {
    const lines = new Map();
    for (const s of state.field(pageField).statements) {
        if (s.colour === null)
            continue;
        const line = state.doc.lineAt(s.from).from;
        if (!lines.has(line))
            lines.set(line, s.colour);
    }
    return Decoration.set([...lines].map(([line, colour]) => termLines[colour].range(line)), true);
}

// (an edit moves the tints with the text, so that a key redraws no line
// but its own; the next run's statements colour them anew)
const termTints = StateField.define({
    create: tintsOf,
    update(tints, transaction) {
        const statements = transaction.state.field(pageField).statements;
        if (statements !== transaction.startState.field(pageField).statements && (statements.length > 0 || !transaction.docChanged))
            return tintsOf(transaction.state);
        return transaction.docChanged ? tints.map(transaction.changes) : tints;
    },
    provide: (field) => EditorView.decorations.from(field),
});

export const runMarking = [runMarks, termTints];
