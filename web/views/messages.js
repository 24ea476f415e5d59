// What the run shown says of the program, in the line below the editor: a
// message and what it means, or the warnings; and in the editor, where the
// run is of its text, underlined at their words. An empty program is not
// an error to a learner: it gets a way to start, the bundled example
// (onStart) or the reference, instead. This view alone writes #explain.
import { showDiagnostics } from '../editor/editor.js';

// The most warnings said at once; the rest are counted.
const SHOWN_WARNINGS = 5;

const EMPTY = 'The program is empty. Start from the bundled example, or from the reference below, which shows the words and a program of each statement.';

export function createMessages(explain, editor, { reference, onStart }) {
    const offer = () => {
        const start = document.createElement('button');
        start.type = 'button';
        start.id = 'start-example';
        start.textContent = 'Start from the example';
        start.addEventListener('click', onStart);
        const open = document.createElement('button');
        open.type = 'button';
        open.textContent = 'Open the reference';
        open.setAttribute('aria-controls', reference.id);
        open.addEventListener('click', () => {
            reference.open = true;
            reference.querySelector('summary').focus();
        });
        return [EMPTY, document.createElement('br'), start, ' ', open];
    };
    let shown = null;     // the model whose warnings are said
    let late = [];        // warnings that came after its run
    let editorRun = false;
    const sayWarnings = () => {
        const warnings = [...shown.warnings, ...late];
        const lines = warnings.slice(0, SHOWN_WARNINGS).map((w) => `Warning: ${w.text}`);
        if (warnings.length > SHOWN_WARNINGS)
            lines.push(`and ${warnings.length - SHOWN_WARNINGS} more warnings.`);
        explain.textContent = lines.join('\n');
        explain.dataset.kind = warnings.length > 0 ? 'warning' : '';
        if (editorRun)
            showDiagnostics(editor, warnings.map((w) => ({ from: w.from, to: w.to, severity: 'warning', message: w.text })));
    };
    return {
        // ofEditor: the model is of the editor's text as it stands
        show(model, ofEditor) {
            const { message } = model;
            shown = null;
            late = [];
            if (model.empty) {
                explain.replaceChildren(...offer());
                explain.dataset.kind = 'empty';
                if (ofEditor)
                    showDiagnostics(editor, []);
                return;
            }
            if (message) {
                const line = message.line !== null ? `Line ${message.line}: ` : '';
                explain.textContent = `${line}${message.text}${message.meaning ? `\n${message.meaning}` : ''}`;
                explain.dataset.kind = 'error';
                if (ofEditor) {
                    const said = message.meaning ? `${message.text} ${message.meaning}` : message.text;
                    showDiagnostics(editor, message.from === null ? [] : [{ from: message.from, to: message.to, severity: 'error', message: said }]);
                }
                return;
            }
            shown = model;
            editorRun = ofEditor;
            sayWarnings();
        },
        // warnings about the model shown that its costs brought: figures
        // that cancel or overflow
        addWarnings(model, warnings) {
            if (model !== shown)
                return;
            late.push(...warnings);
            sayWarnings();
        },
    };
}
