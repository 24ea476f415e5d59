// A bare CodeMirror page for the benchmark to compare the page with: the
// editor alone, from the same packages and with the same basic extensions,
// and no analyser. window.bare.setProgram(text) replaces its text.
import { EditorSelection, EditorState } from '@codemirror/state';
import { EditorView, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers } from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { search, searchKeymap } from '@codemirror/search';

const view = new EditorView({
    parent: document.getElementById('program'),
    state: EditorState.create({
        doc: document.getElementById('first').textContent,
        extensions: [
            lineNumbers(), highlightActiveLineGutter(), highlightActiveLine(), history(), search({ top: true }),
            keymap.of([...defaultKeymap, ...historyKeymap, ...searchKeymap]),
        ],
    }),
});
requestAnimationFrame(() => setTimeout(() => performance.mark('editable'), 0));

window.bare = {
    setProgram(text) {
        view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, selection: EditorSelection.cursor(0) });
    },
};
