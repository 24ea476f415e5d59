// What the run shown says of the program, in the line below the editor: a
// message and what it means, or the warnings (the program's own and those
// that its costs brought). An empty program is not an error to a learner:
// it gets a way to start, the bundled example or the reference, instead.
// This view alone writes #explain.
import { warningsOf } from '../store/derive.js';
import { didYouMean, messageInWords } from '../run/explain.js';

// The most warnings said at once; the rest are counted.
const SHOWN_WARNINGS = 5;

const EMPTY = 'The program is empty. Start from the bundled example, or from the reference, which shows the words and a program of each statement.';

export function createMessages(explain, store, { startText }) {
    const button = (id, text, onClick) => {
        const made = document.createElement('button');
        made.type = 'button';
        if (id)
            made.id = id;
        made.textContent = text;
        made.addEventListener('click', onClick);
        return made;
    };
    const offer = () => {
        const open = button(null, 'Open the reference', () => store.dispatch('referenceOpened'));
        open.setAttribute('aria-controls', 'reference');
        return [EMPTY, document.createElement('br'), button('start-example', 'Start from the example', () => store.dispatch('loaded', { text: startText })), ' ', open];
    };
    store.subscribe((state) => [state.run, warningsOf(state)], ([run, warnings]) => {
        if (run === null)
            return;
        const { message } = run;
        if (run.empty) {
            explain.replaceChildren(...offer());
            explain.dataset.kind = 'empty';
        } else if (message) {
            const line = message.line !== null ? `Line ${message.line}: ` : '';
            // in words first, then what its numbers stand for (the
            // analyser's message itself is the report's)
            const words = messageInWords(message.text) ?? message.text;
            explain.textContent = `${line}${words}${message.meaning ? `\n${message.meaning}` : ''}`;
            explain.dataset.kind = 'error';
        } else {
            const lines = warnings.slice(0, SHOWN_WARNINGS).map((w) => `Warning: ${w.text}${didYouMean(run.source.text?.slice(w.from, w.to) ?? '')}`);
            if (warnings.length > SHOWN_WARNINGS)
                lines.push(`and ${warnings.length - SHOWN_WARNINGS} more warnings.`);
            explain.textContent = lines.join('\n');
            explain.dataset.kind = warnings.length > 0 ? 'warning' : '';
        }
    });
}
